/*
 * Paints the channel chip and runs the choice behind it. A click starts a coroutine that takes the
 * channels and the selected id from the source, shows them as rows in a dialog and hands a picked
 * id back to the source's select. The dialog stores the picked id, and askChannel reads it once
 * the dialog has closed. Busy state and visibility are taken from the source in refresh, so that
 * call must follow a change there. The code that resumes after the dialog first checks that the
 * chip still exists.
 */
#include "screens/setup/buttons/channel_selector.h"

#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/shell/setup_task.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {
constexpr int kChipHeight = 34;
constexpr int kChipPadding = 12;
constexpr int kChipGlyph = 14;
constexpr int kChipGap = 8;
constexpr int kChannelDialogWidth = 320;
constexpr int kChannelRowHeight = 44;

// The tuning mark: three rails with a knob each.
void paintTuning(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    const double knobs[] = {0.3, 0.7, 0.45};
    for (int i = 0; i < 3; ++i) {
        // The rails lie at 0.2, 0.5 and 0.8 of the height: in a box 14 high that is 2.8, 7 and
        // 11.2 below its top, with the first knob 0.3 * 14 = 4.2 from the left.
        const double y = box.top() + box.height() * (0.2 + 0.3 * i);
        painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        painter.setBrush(color);
        painter.drawEllipse(QPointF(box.left() + box.width() * knobs[i], y), 2.2, 2.2);
    }
    painter.restore();
}

void paintDropArrow(QPainter& painter, const QRectF& box, const QColor& color) {
    QPainterPath arrow;
    // The box gives the width and the vertical middle only. The triangle is 5 tall whatever the
    // box height, so a caller can pass the full height of the chip.
    arrow.moveTo(box.left(), box.center().y() - 2);
    arrow.lineTo(box.right(), box.center().y() - 2);
    arrow.lineTo(box.center().x(), box.center().y() + 3);
    arrow.closeSubpath();
    painter.fillPath(arrow, color);
}

// One channel of the dialog: its name, and a check on the selected one.
class ChannelPickRow final : public QAbstractButton {
public:
    ChannelPickRow(const QString& name, bool selected, QWidget* parent) : QAbstractButton(parent), _selected(selected) {
        setText(name);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kChannelRowHeight);
    }
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override { return {160, kChannelRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto theme = ui::AppThemeLookup::of(this);
        if (underMouse()) painter.fillRect(rect(), theme.surfaces().panelTop);
        painter.setFont(ui::textFont(ui::TextStyle::lead, font(), _selected ? QFont::Bold : QFont::Normal));
        painter.setPen(theme.surfaces().text);
        // The name runs from 12 to width - 40 and is elided to that same width - 52. The check
        // below spans width - 28 to width - 16, so a long name stops 12 short of it.
        painter.drawText(rect().adjusted(12, 0, -40, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 52));
        if (_selected) {
            painter.setPen(QPen(theme.status().accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c(width() - 22, height() / 2.0);
            painter.drawPolyline(QPolygonF{c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -5)});
        }
    }
    // The hover fill is decided while painting, from underMouse, so entering and leaving must each
    // ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    bool _selected;
};
}  // namespace

ChannelSelector::ChannelSelector(ChannelSelectorSource source, QString label, QString dialogTitle, QWidget* parent)
    : QAbstractButton(parent),
      _source(std::move(source)),
      _label(std::move(label)),
      _dialogTitle(std::move(dialogTitle)) {
    setObjectName(QStringLiteral("setup-channel-selector"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QPointer<ChannelSelector> self(this);
    // The busy test sits here and not in openDialog, so a direct call of openDialog shows the
    // dialog whatever the busy state.
    connect(this, &QAbstractButton::clicked, this, [self] {
        if (self && !self->_busy) startSetupTask(self->openDialog(), QStringLiteral("Channel choice"));
    });
    // Sets the first text, visibility and enabled state, which would otherwise wait for the
    // owner's first call.
    refresh();
}

ChannelSelector::~ChannelSelector() { _life.end(); }

QString ChannelSelector::chipText() const {
    const QString name = _source.selectedName ? _source.selectedName() : QStringLiteral("Channel");
    return _label + QStringLiteral(": ") + name;
}

void ChannelSelector::refresh() {
    // A source without a channels function counts as having no channels, and one without a busy
    // function as not busy.
    const bool any = _source.channels && !_source.channels().isEmpty();
    _busy = _source.busy && _source.busy();
    setEnabled(!_busy);
    setVisible(any);
    setText(chipText());
    // sizeHint measures the channel name, so the layout has to ask for it again when the name may
    // have changed.
    updateGeometry();
    update();
}

QSize ChannelSelector::sizeHint() const {
    const QFont f = ui::textFont(ui::TextStyle::body, font(), QFont::Bold);
    const int textWidth = QFontMetrics(f).horizontalAdvance(chipText());
    // The parts must add up to what paintEvent leaves for the text. For a text 100 wide this gives
    // 24 + 14 + 8 + 100 + 8 + 10 = 164; there the text starts at 34 and ends at 164 - 30 = 134,
    // again 100.
    return {kChipPadding * 2 + kChipGlyph + kChipGap + textWidth + kChipGap + 10, kChipHeight};
}

void ChannelSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_busy) painter.setOpacity(0.5);
    const auto theme = ui::AppThemeLookup::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme.surfaces().panelBorder, 1));
    painter.setBrush(theme.surfaces().chip);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor ink = theme.surfaces().text;
    double x = kChipPadding;
    paintTuning(painter, QRectF(x, (height() - kChipGlyph) / 2.0, kChipGlyph, kChipGlyph), ink);
    x += kChipGlyph + kChipGap;
    painter.setFont(ui::textFont(ui::TextStyle::body, font(), QFont::Bold));
    painter.setPen(ink);
    const double textRight = width() - kChipPadding - 10 - kChipGap;
    painter.drawText(QRectF(x, 0, textRight - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(chipText(), Qt::ElideRight, int(textRight - x)));
    paintDropArrow(painter, QRectF(width() - kChipPadding - 10, 0, 10, height()), ink);
}

QCoro::Task<void> ChannelSelector::openDialog() {
    // Taken before the first await: once the chip is gone its members, _source among them, must
    // not be read.
    const platform::LifeWatch life = _life.watch();
    if (!_source.channels) co_return;
    const QList<models::ChannelItem> channels = _source.channels();
    const std::optional<QString> selected = _source.selectedId ? _source.selectedId() : std::nullopt;
    const QString title = _dialogTitle;
    const std::optional<QString> chosen = co_await askChannel(this, title, channels, selected);
    // No choice means the dialog was closed without a pick. Picking the channel that is already
    // selected is not filtered out here and reaches select as well.
    if (!life.alive() || !chosen || !_source.select) co_return;
    const QString id = *chosen;
    QCoro::Task<void> switching = _source.select(id);
    co_await std::move(switching);
}

ChannelPickDialog::ChannelPickDialog(const QString& title, const QList<models::ChannelItem>& channels,
                                     const std::optional<QString>& selectedId, QWidget* parent)
    : ui::AppDialog(parent) {
    setObjectName(QStringLiteral("setup-channel-dialog"));
    QVBoxLayout* content = widgets::setupDialogBody(this, title, nullptr, kChannelDialogWidth);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QPointer<ChannelPickDialog> guard(this);
    for (const models::ChannelItem& channel : channels) {
        const QString id = channel.channelId();
        // Without a selected id no row gets the check.
        auto* row = new ChannelPickRow(channel.name(), selectedId && *selectedId == id, list);
        row->setObjectName(QStringLiteral("setup-channel-") + id);
        connect(row, &QAbstractButton::clicked, this, [guard, id] {
            if (!guard) return;
            // The id is stored before accept, because askChannel reads it as soon as the dialog
            // has finished.
            guard->_chosen = id;
            guard->accept();
        });
        rows->addWidget(row);
    }
    // Takes up the spare height, so a short list keeps its rows together at the top.
    rows->addStretch(1);
    content->addWidget(widgets::dialogScrollArea(list, this));
}

// Title, channels and selected id come by value: the coroutine keeps its own copies while it is
// suspended, whatever happens to the caller's.
QCoro::Task<std::optional<QString>> askChannel(QWidget* context, QString title, QList<models::ChannelItem> channels,
                                               std::optional<QString> selectedId) {
    const QPointer<ChannelPickDialog> dialog = new ChannelPickDialog(title, channels, selectedId, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The dialog is a child of the context widget and may be deleted with it during the wait, so
    // the pointer is tested before the choice is read.
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<QString> chosen = dialog->chosen();
    co_return chosen;
}

}  // namespace corvane::screens::setup
