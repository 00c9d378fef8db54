/*
 * Hosts one page for each main view in a pager, lays a room picker over them while a room is
 * picked, and keeps a separate column for the history pane. Both widgets take their state from
 * ViewModes and apply it in refresh when its signals arrive; drags and close requests go back to
 * ViewModes instead of changing the widgets directly. Pages get their content from builder
 * functions, so a view can be built later, ahead of time or replaced.
 */
#include "screens/main/views/view_area.h"

#include "platform/unawaited_task.h"
#include "screens/main/views/history_pane.h"
#include "screens/main/views/view_mode_rules.h"
#include "screens/main/views/view_modes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace corvane::screens {

using models::MainView;

namespace {

// Stands in for a view whose content is mounted later.
QWidget* standIn(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("view-stand-in"));
    return label;
}

}  // namespace

ViewArea::ViewArea(ViewModes& modes, ViewAreaParts parts, QWidget* parent)
    : QWidget(parent), _modes(modes), _parts(std::move(parts)) {
    setObjectName(QStringLiteral("view-area"));
    // Has to be settled before the loop below, which hands the timer source to each page.
    _parts.timers = platform::timerSourceOr(std::move(_parts.timers));
    _stack = new QStackedLayout(this);
    // StackAll merely raises the current widget and hides none, which is why refresh sets
    // visibility itself.
    _stack->setStackingMode(QStackedLayout::StackAll);
    _pager = new ViewPager(viewIndex(_modes.mainView()), this);
    _stack->addWidget(_pager);
    // Pages are added in kMainViews order, since setContent and warmUp look them up by viewIndex.
    for (MainView view : kMainViews) {
        auto* page = new ViewPage(view, _builderFor(view), view == _modes.mainView() && !_pickerShown(),
                                  prebuildDelay(view), _parts.timers);
        if (_parts.inputsOf) page->setInputs(_parts.inputsOf(view));
        _pager->addPage(page);
    }
    _modes.attachPager(_pager);
    connect(&_modes, &ViewModes::mainViewChanged, this, &ViewArea::refresh);
    connect(&_modes, &ViewModes::pickedRoomChanged, this, &ViewArea::refresh);
    refresh();
}

void ViewArea::stopBuilding() {
    for (ViewPage* page : _pager->findChildren<ViewPage*>()) page->stopBuilding();
}

ViewPage::Builder ViewArea::_builderFor(MainView view) {
    ViewPage::Builder given;
    switch (view) {
        case MainView::classic: given = _parts.classic; break;
        case MainView::plan: given = _parts.plan; break;
        case MainView::list: given = _parts.list; break;
        case MainView::cards: given = _parts.cards; break;
        case MainView::history: {
            // The history view: a board with the emergency button at its header's end.
            return [this](QWidget* previous) -> QWidget* {
                // Returning the earlier board keeps its state when the page builds again.
                if (previous) return previous;
                // Works on a copy, so the settings below do not leak into _parts.
                HistoryBoardOptions options = _parts.boardOptions;
                options.embedded = true;
                options.pane = false;
                options.headerEnd = _parts.emergencyButton ? _parts.emergencyButton() : nullptr;
                const HistoryBoardFactory boards = _parts.boards ? _parts.boards : placeholderHistoryBoards();
                QWidget* board = boards(options, nullptr);
                board->setObjectName(QStringLiteral("history-main"));
                return board;
            };
        }
    }
    if (given) return given;
    // A view without a builder shows its own name, and keeps that label on later builds.
    return [view](QWidget* previous) -> QWidget* { return previous ? previous : standIn(viewWord(view)); };
}

// A picked room opens the picker unless quick reply mode is on; a missing quickReplyMode callback
// counts as off.
bool ViewArea::_pickerShown() const {
    return _modes.pickedRoom().has_value() && !(_parts.quickReplyMode && _parts.quickReplyMode());
}

void ViewArea::refresh() {
    const bool shown = _pickerShown();
    for (int i = 0; i < _pager->count(); ++i) {
        ViewPage* page = _pager->page(i);
        if (_parts.inputsOf) page->setInputs(_parts.inputsOf(page->view()));
        // Inputs and active state are set first, so the page refreshes with the new values. No
        // page is active while the picker is up.
        page->setActive(page->view() == _modes.mainView() && !shown);
        page->refresh();
    }
    // The picker covers the views; the pager stays alive offstage beneath it.
    if (_hostedPicker) {
        // A picker that follows the picked room itself: shown over the views, never rebuilt here.
        if (shown) _stack->setCurrentWidget(_hostedPicker);
        _hostedPicker->setVisible(shown);
    } else if (shown && (!_picker || _pickerRoom != _modes.pickedRoom())) {
        // Deferred deletion lets a picker whose own signal led here finish its handler first.
        if (_picker) _picker->deleteLater();
        _pickerRoom = _modes.pickedRoom();
        _picker = _parts.picker ? _parts.picker(*_pickerRoom) : standIn(*_pickerRoom);
        _picker->setObjectName(QStringLiteral("room-state-picker"));
        _stack->addWidget(_picker);
        _stack->setCurrentWidget(_picker);
    } else if (!shown && _picker) {
        _picker->deleteLater();
        _picker = nullptr;
        _pickerRoom.reset();
    }
    _pager->setVisible(!shown);
}

void ViewArea::setContent(MainView view, QWidget* content) {
    ViewPage* page = _pager->page(viewIndex(view));
    // The guarded pointer makes the builder return null, not a dangling pointer, if the content is
    // destroyed before a later build.
    QPointer<QWidget> given(content);
    page->setBuilder([given](QWidget*) -> QWidget* { return given; });
    // Built now whatever its state: the part has made it already.
    page->rebuild();
}

void ViewArea::hostPicker(QWidget* picker) {
    // From here on refresh only shows or hides this widget and no longer builds pickers for each
    // room. Passing null returns to building them, from the next refresh on.
    _hostedPicker = picker;
    if (!picker) return;
    _stack->addWidget(picker);
    refresh();
}

void ViewArea::warmUp() {
    for (MainView view : {MainView::plan, MainView::list}) {
        ViewPage* page = _pager->page(viewIndex(view));
        // Pages already built are skipped, so calling this again does no extra work.
        if (!page->built()) page->buildNow();
    }
}

HistoryPaneColumn::HistoryPaneColumn(ViewModes& modes, const HistoryBoardFactory& boards, HistoryBoardOptions options,
                                     QWidget* parent)
    : QWidget(parent), _modes(modes) {
    setObjectName(QStringLiteral("history-pane-column"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _handle = new HistoryPaneHandle(this);
    _pane = new HistoryPane(boards ? boards : placeholderHistoryBoards(), std::move(options), this);
    row->addWidget(_handle);
    row->addWidget(_pane);
    // The column does not resize itself during a drag; it passes each step on and takes the
    // resulting width from historyPaneSpan in refresh.
    connect(_handle, &HistoryPaneHandle::dragged, this, [this](double dx) { _modes.dragHistoryPane(dx); });
    connect(_handle, &HistoryPaneHandle::dragEnded, this, [this] {
        platform::startUnawaited(_modes.endHistoryPaneDrag(), QStringLiteral("view area: endHistoryPaneDrag"));
    });
    connect(_pane, &HistoryPane::closeRequested, this, [this] {
        platform::startUnawaited(_modes.setHistoryPane(false), QStringLiteral("view area: setHistoryPane"));
    });
    connect(&_modes, &ViewModes::mainViewChanged, this, &HistoryPaneColumn::refresh);
    connect(&_modes, &ViewModes::historyPaneChanged, this, &HistoryPaneColumn::refresh);
    refresh();
}

void HistoryPaneColumn::refresh() {
    const bool on = _modes.historyPaneOn();
    // The width is set before showing, so the pane does not appear at an old width and then jump.
    // While the pane is off, its last width stays.
    if (on) _pane->setSpan(_modes.historyPaneSpan());
    setVisible(on);
}

}  // namespace corvane::screens
