/*
 * Builds the main screen's fixed skeleton of empty slots once, then only adjusts it as the window
 * or the look changes. The constructor nests the layouts: header, body row and bottom bars from
 * top to bottom, with the history pane beside the body column. Resizes and touch look changes both
 * end in _place(), which asks workAreaPlacement() for the arrangement, applies it to the actions
 * slot and signals when it differs from the last one.
 */
#include "screens/main/shell/main_frame.h"

#include "ui/theme/app_theme_scope.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>

namespace corvane::screens {

namespace {

// Header items stand this far apart.
constexpr int kHeaderSpacing = 8;
// Below this width the indicator column may give up its natural width.
constexpr int kIndicatorShrinkWidth = 640;
constexpr int kNarrowWidth = 600;
constexpr int kActionsWidth = 110;
constexpr int kActionsWidthNarrow = 92;
constexpr int kActionsBarHeight = 56;

}  // namespace

// A square window does not count as portrait. Without the touch look, 500 by 800 is narrow and
// portrait, so it stacks with a 56 high bar; 800 by 1000 stays side by side with a 110 wide
// column; 590 by 500 is narrow but not portrait, so its column is 92.
WorkAreaPlacement workAreaPlacement(QSize window, bool touchLook) {
    const bool narrow = window.width() < kNarrowWidth;
    const bool portrait = window.height() > window.width();
    if (portrait && (touchLook || narrow)) return {true, kActionsBarHeight};
    return {false, narrow ? kActionsWidthNarrow : kActionsWidth};
}

MainFrame::MainFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainFrame"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(0);

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("mainHeaderBar"));
    _header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(kHeaderSpacing);
    // The order of these calls is the order on screen. Only the channel switcher passes a stretch,
    // so it takes the spare width of the row.
    auto headerSlot = [&](const char* name, int stretch = 0) {
        auto* slot = new MainSlot(QString::fromLatin1(name), _header);
        headerRow->addWidget(slot, stretch);
        return slot;
    };
    _viewToggle = headerSlot("viewToggleSlot");
    _historyButton = headerSlot("historyButtonSlot");
    _miniButton = headerSlot("miniButtonSlot");
    _channelSwitcher = headerSlot("channelSwitcherSlot", 1);
    _soundChip = headerSlot("soundChipSlot");
    _indicators = headerSlot("indicatorSlot");
    _settingsButton = headerSlot("settingsButtonSlot");
    outer->addWidget(_header);

    auto* bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto bodySlot = [&](const char* name) {
        auto* slot = new MainSlot(QString::fromLatin1(name), this);
        column->addWidget(slot);
        return slot;
    };
    _banner = bodySlot("bannerSlot");
    _roomBand = bodySlot("roomBandSlot");
    _strip = bodySlot("stripSlot");
    // This gap belongs to the column, not to the notice's slot, so it stays even when the slot is
    // empty.
    column->addSpacing(kNoticeGap);
    _updateNotice = bodySlot("updateNoticeSlot");

    // The work area takes the remaining height even while its slots are empty.
    auto* work = new QWidget(this);
    work->setObjectName(QStringLiteral("workArea"));
    work->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _workArea = new QBoxLayout(QBoxLayout::LeftToRight, work);
    _workArea->setContentsMargins(0, 0, 0, 0);
    _workArea->setSpacing(0);
    _view = new MainSlot(QStringLiteral("viewSlot"), work);
    _actions = new MainSlot(QStringLiteral("actionsSlot"), work);
    _workArea->addWidget(_view, 1);
    _workArea->addWidget(_actions);
    column->addWidget(work, 1);
    bodyRow->addLayout(column, 1);

    _historyPane = new MainSlot(QStringLiteral("historyPaneSlot"), this);
    bodyRow->addWidget(_historyPane);
    outer->addLayout(bodyRow, 1);

    _bottomBars = new MainSlot(QStringLiteral("bottomBarsSlot"), this);
    outer->addWidget(_bottomBars);
    // Sets the size rules before the first resize arrives. The starting extent is 0, so this call
    // counts as a change, but nothing can be connected to the signal yet.
    _place();
}

void MainFrame::setTouchLook(bool touchLook) {
    if (_touchLook == touchLook) return;
    _touchLook = touchLook;
    _place();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void MainFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

void MainFrame::_place() {
    const QSize window = size();
    // Under 640 wide the column may shrink to the space left; otherwise it keeps its width.
    _indicators->setSizePolicy(window.width() < kIndicatorShrinkWidth ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                               QSizePolicy::Preferred);
    const WorkAreaPlacement next = workAreaPlacement(window, _touchLook);
    // Compared before the stored placement is overwritten, since afterwards there would be no
    // difference to find.
    const bool changed = next.stacked != _placement.stacked || next.actionsExtent != _placement.actionsExtent;
    _placement = next;
    if (next.stacked) {
        _workArea->setDirection(QBoxLayout::TopToBottom);
        // A fixed height pins only the height, so the width limits left from the side column must
        // be cleared first; otherwise the bar would stay 92 or 110 wide. The other branch clears a
        // fixed height for the same reason.
        _actions->setMinimumSize(0, 0);
        _actions->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        _actions->setFixedHeight(next.actionsExtent);
    } else {
        _workArea->setDirection(QBoxLayout::LeftToRight);
        _actions->setMinimumSize(0, 0);
        _actions->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        _actions->setFixedWidth(next.actionsExtent);
    }
    // Emitted last, so handlers that read placement() get the new value with the slot's limits
    // already set.
    if (changed) emit placementChanged();
}

}  // namespace corvane::screens
