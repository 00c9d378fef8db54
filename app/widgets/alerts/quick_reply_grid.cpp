/*
 * Shows the quick replies as a scrolling grid of equal buttons under a header. setLabels()
 * rebuilds the buttons, and _placeButtons() positions them by hand from quickReplyGridGeometry(),
 * which derives the column count and button width from the viewport's width. Placement runs again
 * when the labels, the grid's size or the viewport's size change. A click goes out as
 * replyTapped() only if _aim lets that button act for the current subject.
 */
#include "widgets/alerts/quick_reply_grid.h"

#include "models/signals/signal_display_text.h"
#include "ui/aimed_subject.h"
#include "ui/focus_guard.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane::widgets {
namespace {

constexpr double kColumnStride = 238;
// A label longer than a button can show is cut before it is measured.
constexpr qsizetype kMaxLabelChars = 200;

const ui::CorvButtonStyle& replyStyle(const ui::AppButtons& buttons) { return buttons.reply; }

}  // namespace

QuickReplyGridGeometry quickReplyGridGeometry(double width, int labelCount) {
    const double w = std::max(0.0, width);
    // A row of n buttons has n - 1 gaps, so one gap is added before dividing by the stride: two
    // columns need w + kGap to be at least 476.
    int columns = int(std::floor((w + QuickReplyGrid::kGap) / kColumnStride));
    // There are no more columns than labels, so two replies share the whole of a wide window. With
    // no labels the upper bound is raised to 1, which keeps the clamp's range valid and the
    // divisor below above zero.
    columns = std::clamp(columns, 1, std::max(1, labelCount));
    return {columns, (w - (columns - 1) * QuickReplyGrid::kGap) / columns};
}

QuickReplyGrid::QuickReplyGrid(QWidget* parent)
    : QWidget(parent),
      _header(new QLabel(QStringLiteral("Quick reply"), this)),
      _scroll(new QScrollArea(this)),
      _content(new QWidget),
      _aim(new ui::AimedSubject(this,
                                [this] { return ui::FocusGuard::fallbackAlong(ui::FocusGuard::ancestorsOf(this)); })) {
    setObjectName(QStringLiteral("quick-reply-grid"));
    _header->setObjectName(QStringLiteral("quick-reply-header"));
    QFont headerFont = ui::textFont(ui::TextStyle::small, _header->font());
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    _header->setFont(headerFont);
    _header->setForegroundRole(QPalette::PlaceholderText);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setAccessibleName(_header->text());
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // _placeButtons() sets the content's size itself, so the scroll area must not stretch it.
    _scroll->setWidgetResizable(false);
    _scroll->viewport()->setAutoFillBackground(false);
    _content->setAutoFillBackground(false);
    // The scroll area takes ownership of _content, which was created without a parent.
    _scroll->setWidget(_content);
    // A vertical scroll bar coming or going can change the viewport's width while the grid keeps
    // its size, so the viewport itself is watched.
    _scroll->viewport()->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(_header);
    column->addWidget(_scroll, 1);
}

void QuickReplyGrid::setLabels(const QStringList& labels) {
    // Unchanged labels keep their buttons, and with them the focus and a press in progress.
    if (labels == _labels && _buttons.size() == labels.size()) return;
    _labels = labels;
    qDeleteAll(_buttons);
    _buttons.clear();
    for (const QString& label : _labels) {
        auto* button =
            new ui::ThemedButton(models::safeDisplayText(label, kMaxLabelChars), replyStyle, 22, 12, _content);
        button->setObjectName(QStringLiteral("quick-reply-button"));
        // A reply is its label, whatever its place; it sends, so the focus never falls back on it.
        ui::FocusGuard::setIdentity(button, QStringLiteral("reply ") + label);
        ui::FocusGuard::setActing(button);
        button->setLabelWeight(labelWeight());
        // A press begun on a page another replaced meanwhile answers neither.
        connect(button, &QPushButton::clicked, this, [this, button, label] {
            // Reports the label as it was given, not the display text cut to 200 characters.
            if (_aim->mayAct(button)) emit replyTapped(label);
        });
        _aim->watch(button);
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        _buttons.append(button);
    }
    _placeButtons();
}

void QuickReplyGrid::setSubject(const QString& subject, const QString& told) { _aim->setSubject(subject, told); }

void QuickReplyGrid::setCompactWindow(bool compact) {
    _compact = compact;
    // Buttons made later take their weight from labelWeight() in setLabels().
    for (ui::ThemedButton* button : std::as_const(_buttons)) button->setLabelWeight(labelWeight());
}

QFont::Weight QuickReplyGrid::labelWeight() const { return _compact ? QFont::Normal : QFont::DemiBold; }

bool QuickReplyGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize) _placeButtons();
    return QWidget::eventFilter(watched, event);
}

QuickReplyGridGeometry QuickReplyGrid::geometryNow() const {
    return quickReplyGridGeometry(_scroll->viewport()->width(), int(_labels.size()));
}

void QuickReplyGrid::_placeButtons() {
    const QuickReplyGridGeometry g = geometryNow();
    // Rounds up: 5 buttons in 2 columns give (5 + 2 - 1) / 2 = 3 rows, with the fifth button at
    // row 2, column 0.
    const int rows = _buttons.isEmpty() ? 0 : int((_buttons.size() + g.columns - 1) / g.columns);
    for (qsizetype i = 0; i < _buttons.size(); ++i) {
        const int row = int(i / g.columns);
        const int col = int(i % g.columns);
        const double x = col * (g.buttonWidth + kGap);
        const double y = row * (kButtonHeight + kGap);
        // Rounded edges, so neighbours meet their gaps exactly.
        const int left = int(std::lround(x));
        // Both edges are rounded from exact positions, so errors do not add up across a row;
        // widths may differ by a pixel between columns.
        const int right = int(std::lround(x + g.buttonWidth));
        _buttons[i]->setGeometry(left, int(y), right - left, kButtonHeight);
    }
    // The last row has no gap below it, and without rows the formula would give minus one gap,
    // hence the separate 0.
    const int height = rows == 0 ? 0 : int(rows * kButtonHeight + (rows - 1) * kGap);
    _content->resize(_scroll->viewport()->width(), height);
}

void QuickReplyGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeButtons();
}

}  // namespace corvane::widgets
