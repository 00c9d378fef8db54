/*
 * Draws an editable list as one card and reports what the user does to it by row index. A spec
 * goes in through the constructor or setSpec, and _rebuild replaces the content widget from it, so
 * rows keep the index they were built with. A row sends its taps and button clicks straight to
 * callbacks copied from the spec, while its handle drives the enclosing section through beginDrag,
 * dragTo and endDrag, in that order. endDrag works out the new index and calls onReorder but moves
 * nothing itself: the list changes only when the owner passes a new spec.
 */
#include "screens/setup/shell/editable_section.h"

#include "screens/setup/shell/setup_icons.h"
#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {
constexpr int kRowPadding = 14;
constexpr double kRowRadius = 8.0;
constexpr int kRowGap = 6;
constexpr int kBusySpinner = 14;
constexpr int kLoadingSpinner = 28;
constexpr int kIconSize = 22;

// The title icon, drawn in the accent colour.
class SectionIcon final : public QWidget {
public:
    SectionIcon(std::function<void(QPainter&, const QRectF&, const QColor&)> paint, QColor color, QWidget* parent)
        : QWidget(parent), _paint(std::move(paint)), _color(color) {
        setFixedSize(kIconSize, kIconSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        _paint(painter, QRectF(rect()), _color);
    }

private:
    std::function<void(QPainter&, const QRectF&, const QColor&)> _paint;
    QColor _color;
};
// The 32 px pixmap has a device pixel ratio of 2, so the painter works in 16 by 16 logical units
// and the glyph stays sharp on high-density screens.
QIcon plusIcon(const QColor& color) {
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSetupGlyph(painter, SetupGlyph::plus, QRectF(0, 0, 16, 16), color);
    return QIcon(pixmap);
}
}  // namespace

// With centres 20, 60, 100 and 140, row 0 dropped at 110 has rows 1 and 2 above it and lands at 2;
// row 3 dropped at 30 has only row 0 above and lands at 1. A centre exactly at the drop point does
// not count as above.
int reorderFinalIndex(int from, double dropY, const QList<double>& rowCentres) {
    int above = 0;
    // The dragged row is left out of the count. Otherwise row 0, centred at 20 and dropped at 30,
    // would count itself and move to 1.
    for (int i = 0; i < rowCentres.size(); ++i)
        if (i != from && rowCentres[i] < dropY) ++above;
    return above;
}

// The tag is searched for "hidden" without regard to case and anywhere in it. The spec reference
// is not kept: the row and its buttons copy the callbacks they need, as the section may replace
// its spec later.
EditableRow::EditableRow(const models::LayoutItem& item, int index, const EditableSectionSpec& spec, QWidget* parent)
    : QWidget(parent),
      _index(index),
      _hidden(item.tag().toLower().contains(QStringLiteral("hidden"))),
      _label(item.value().isEmpty() ? QStringLiteral("(unnamed)") : item.value()),
      _onEdit(spec.onEdit) {
    setObjectName(QStringLiteral("setup-row-") + QString::number(index));
    setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(kRowPadding, kRowPadding / 2, kRowPadding / 2, kRowPadding / 2);
    line->setSpacing(6);
    if (spec.itemLeading)
        if (QWidget* leading = spec.itemLeading(index)) line->addWidget(leading);
    if (_hidden) {
        auto* mark = new SetupIconButton(SetupGlyph::eyeOff, QStringLiteral("Hidden"), this);
        mark->setObjectName(QStringLiteral("setup-row-hidden"));
        mark->setEnabled(false);
        line->addWidget(mark);
    }
    auto* label = widgets::themedLabel(_label, ui::TextStyle::lead,
                                       _hidden ? widgets::TextRole::faint : widgets::TextRole::ink, this);
    label->setObjectName(QStringLiteral("setup-row-label"));
    label->setWordWrap(false);
    line->addWidget(label, 1);
    if (spec.onItemMove) {
        auto* move = new SetupIconButton(SetupGlyph::swap, QStringLiteral("Move to…"), this);
        move->setObjectName(QStringLiteral("setup-row-move"));
        connect(move, &QAbstractButton::clicked, this, [on = spec.onItemMove, index] { on(index); });
        line->addWidget(move);
    }
    auto* remove = new SetupIconButton(SetupGlyph::bin, QStringLiteral("Remove"), this);
    remove->setObjectName(QStringLiteral("setup-row-remove"));
    connect(remove, &QAbstractButton::clicked, this, [on = spec.onDelete, index] {
        if (on) on(index);
    });
    line->addWidget(remove);
    _handle = new SetupIconButton(SetupGlyph::handle, QStringLiteral("Drag to reorder"), this);
    _handle->setObjectName(QStringLiteral("setup-row-handle"));
    // The filter sees the handle's events before the button does, so a press there starts a drag
    // instead of a click.
    _handle->installEventFilter(this);
    line->addWidget(_handle);
}

QString EditableRow::labelShown() const { return _label; }

void EditableRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto theme = ui::AppThemeLookup::of(this);
    painter.setPen(QPen(theme.surfaces().panelBorder, 1));
    painter.setBrush(theme.surfaces().panelBottom);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
}

// Editing happens on release, and only inside the row, so sliding off before letting go cancels
// it. Clicks on the row's enabled buttons are handled there and do not arrive here.
void EditableRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onEdit) _onEdit(_index);
    QWidget::mouseReleaseEvent(event);
}

// The handle alone starts a drag; its moves and release go to the section.
bool EditableRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _handle) return QWidget::eventFilter(watched, event);
    EditableSection* section = nullptr;
    // The direct parent is the rows box, so the search climbs until it meets the section.
    for (QWidget* w = parentWidget(); w && !section; w = w->parentWidget()) section = qobject_cast<EditableSection*>(w);
    if (!section) return false;
    const QEvent::Type type = event->type();
    // Paint, hover and other events pass through here too; the cast below needs a mouse event, so
    // they leave first.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Event positions are relative to the handle, so they are turned into section coordinates,
    // which the drop line and the row centres use.
    const auto yIn = [&] { return section->mapFromGlobal(mouse->globalPosition()).y(); };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton) return false;
            section->beginDrag(_index);
            // Returning true swallows the press. Qt keeps sending the following moves and the
            // release to the handle, even when the pointer has left it.
            return true;
        case QEvent::MouseMove:
            if (!section->isDragging()) return false;
            section->dragTo(yIn());
            return true;
        case QEvent::MouseButtonRelease:
            if (!section->isDragging()) return false;
            section->endDrag(yIn());
            return true;
        default: return false;
    }
}

EditableSection::EditableSection(EditableSectionSpec spec, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setup-section"));
    // When a row's control goes (removed, or the card rebuilt), the focus goes where the
    // setup frame names: every control of a section opens, moves or writes.
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(widgets::kCardPadding, widgets::kCardPadding, widgets::kCardPadding,
                                widgets::kCardPadding);
    setSpec(std::move(spec));
}

void EditableSection::setSpec(EditableSectionSpec spec) {
    _spec = std::move(spec);
    _rebuild();
}

void EditableSection::_addHeaderLine(QVBoxLayout* column) {
    auto* headerLine = new QHBoxLayout;
    headerLine->setSpacing(8);
    if (_spec.icon) headerLine->addWidget(new SectionIcon(_spec.icon, _spec.accent, _content));
    auto* title =
        widgets::themedLabel(_spec.title, ui::TextStyle::message, widgets::TextRole::ink, _content, QFont::Bold);
    title->setObjectName(QStringLiteral("setup-section-title"));
    title->setWordWrap(false);
    headerLine->addWidget(title);
    // busy is separate from the spec's state: the spinner can show beside the title while the rows
    // remain.
    if (_spec.busy) {
        auto* busy = new widgets::SetupSpinner(kBusySpinner, _content);
        busy->setObjectName(QStringLiteral("setup-section-busy"));
        busy->setColor(_spec.accent);
        headerLine->addWidget(busy);
    }
    headerLine->addStretch(1);
    if (_spec.showColumnActions) {
        auto* rename = new SetupIconButton(SetupGlyph::pencil, QStringLiteral("Rename column"), _content);
        rename->setObjectName(QStringLiteral("setup-column-rename"));
        connect(rename, &QAbstractButton::clicked, this, [on = _spec.onRenameColumn] {
            if (on) on();
        });
        auto* remove = new SetupIconButton(SetupGlyph::bin, QStringLiteral("Delete column"), _content);
        remove->setObjectName(QStringLiteral("setup-column-delete"));
        connect(remove, &QAbstractButton::clicked, this, [on = _spec.onDeleteColumn] {
            if (on) on();
        });
        headerLine->addWidget(rename);
        headerLine->addWidget(remove);
    }
    column->addLayout(headerLine);
}

void EditableSection::_rebuild() {
    // Clearing the drag here means a rebuild in the middle of one cancels it: later moves find
    // isDragging false, and no index from the old rows reaches onReorder.
    _dragFrom = -1;
    _dropLineY = -1;
    _rows.clear();
    // The new card is shown before the old one goes: a control of the old one that had
    // the focus hands it to the new card's Add (the window's focus rule), in one move.
    QWidget* old = _content;
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // A list with no title and nothing beside it (the column order dialog) has no header line,
    // rather than an empty band above its note.
    if (!_spec.title.isEmpty() || _spec.icon || _spec.busy || _spec.showColumnActions) _addHeaderLine(column);
    column->addWidget(widgets::themedLabel(QStringLiteral("Shared. Changes apply to all devices on this account."),
                                           ui::TextStyle::small, widgets::TextRole::muted, _content));
    // The factory runs on every rebuild and must hand over a fresh widget, since the last one is
    // deleted with the old card. The header shows in every state, the footer only in ready.
    if (_spec.header)
        if (QWidget* header = _spec.header()) column->addWidget(header);

    // Loading and error leave out the rows and the add button, so rows() is empty in both.
    switch (_spec.state) {
        case SectionState::loading: {
            auto* row = new QHBoxLayout;
            auto* spinner = new widgets::SetupSpinner(kLoadingSpinner, _content);
            spinner->setObjectName(QStringLiteral("setup-section-loading"));
            spinner->setColor(_spec.accent);
            row->addStretch(1);
            row->addWidget(spinner);
            row->addStretch(1);
            column->addLayout(row);
            break;
        }
        case SectionState::error:
            column->addWidget(widgets::sectionError(_spec.errorText, _spec.accent, _spec.onRetry, _content));
            break;
        case SectionState::ready: {
            if (_spec.items.isEmpty()) {
                auto* empty =
                    widgets::themedLabel(_spec.emptyText, ui::TextStyle::body, widgets::TextRole::faint, _content);
                empty->setObjectName(QStringLiteral("setup-section-empty"));
                column->addWidget(empty);
            } else {
                _rowsBox = new QWidget(_content);
                _rowsBox->setObjectName(QStringLiteral("setup-section-rows"));
                auto* rows = new QVBoxLayout(_rowsBox);
                rows->setContentsMargins(0, 0, 0, 0);
                rows->setSpacing(kRowGap);
                for (int i = 0; i < _spec.items.size(); ++i) {
                    auto* row = new EditableRow(_spec.items[i], i, _spec, _rowsBox);
                    rows->addWidget(row);
                    _rows << row;
                }
                column->addWidget(_rowsBox);
            }
            if (!_spec.footerNote.isEmpty())
                column->addWidget(
                    widgets::themedLabel(_spec.footerNote, ui::TextStyle::small, widgets::TextRole::muted, _content));
            // onAdd is both the action and the sign that there is room: without it the caption,
            // icon colour and enabled state all change.
            QPushButton* add = widgets::textButton(
                _spec.onAdd ? QStringLiteral("Add button") : QStringLiteral("Add button (full)"), _content);
            add->setObjectName(QStringLiteral("setup-section-add"));
            // It opens a dialog: never where the focus falls back to.
            ui::FocusGuard::setActing(add);
            widgets::setTextButtonColor(add, _spec.accent);
            add->setIcon(plusIcon(_spec.onAdd ? _spec.accent : _spec.borderColour));
            add->setEnabled(bool(_spec.onAdd));
            connect(add, &QPushButton::clicked, this, [on = _spec.onAdd] {
                if (on) on();
            });
            column->addWidget(add, 0, Qt::AlignLeft);
            if (_spec.footer)
                if (QWidget* footer = _spec.footer()) column->addWidget(footer);
            break;
        }
    }
    _column->addWidget(_content);
    // A child added under a visible parent stays hidden until shown, and a hidden card could not
    // take the focus.
    _content->show();
    if (old) {
        // Hiding takes the old card out of the layout. deleteLater keeps it alive until the event
        // loop runs again, as the rebuild may have come from a click on one of its own buttons.
        old->hide();
        old->deleteLater();
    }
    update();
}

// A line position of -1 means no move has come yet, so a bare press draws no drop line.
void EditableSection::beginDrag(int from) {
    _dragFrom = from;
    _dropLineY = -1;
}

void EditableSection::dragTo(double y) {
    if (_dragFrom < 0) return;
    _dropLineY = y;
    update();
}

void EditableSection::endDrag(double y) {
    // The drag is taken down before onReorder runs, so the callback sees isDragging false.
    const int from = _dragFrom;
    _dragFrom = -1;
    _dropLineY = -1;
    update();
    if (from < 0) return;
    QList<double> centres;
    // A row 40 px high whose top is at 100 in the section gives 120, comparable with y.
    for (EditableRow* row : std::as_const(_rows)) centres << row->mapTo(this, QPointF(0, row->height() / 2.0)).y();
    const int to = reorderFinalIndex(from, y, centres);
    // Letting go within the row's own bounds gives the same index, so a plain click on the handle
    // reports nothing.
    if (to != from && _spec.onReorder) _spec.onReorder(from, to);
}

void EditableSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, _spec.gradientTop);
    fill.setColorAt(1, _spec.gradientBottom);
    painter.setBrush(fill);
    painter.setPen(QPen(_spec.borderColour, 1));
    painter.drawRoundedRect(box, widgets::kCardRadius, widgets::kCardRadius);
    if (_dragFrom >= 0 && _dropLineY >= 0) {
        // Where the row would land.
        painter.setPen(QPen(_spec.accent, 2));
        painter.drawLine(QPointF(widgets::kCardPadding, _dropLineY),
                         QPointF(width() - widgets::kCardPadding, _dropLineY));
    }
}

}  // namespace corvane::screens::setup
