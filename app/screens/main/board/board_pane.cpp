/*
 * Joins the layout controller, the picks and the send controller to the widgets that show them.
 * _selection is the shared state: taps, long presses and typing change it, and the _refresh
 * methods then carry it to the grid and the action buttons, with _setComposeText doing the same
 * for the field. A new layout arrives through _onApplied, which replaces the board and refreshes
 * everything. Sends start from select, pressSend, sendPicks or the field's submit. The owner calls
 * start() after construction, as the constructor only wires the parts and leaves the spinner up.
 */
#include "screens/main/board/board_pane.h"

#include "platform/unawaited_task.h"
#include "screens/main/board/board_actions.h"
#include "screens/main/board/board_cards.h"
#include "services/app/web_addresses.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/text_styles.h"
#include "widgets/alerts/banner_compose_field.h"
#include "widgets/alerts/banner_metrics.h"
#include "widgets/board/board_grid_view.h"
#include "widgets/corv_button.h"
#include "widgets/shrink_group.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvane::screens {

namespace {

constexpr double kGap = 8;
constexpr double kBarHeight = 56;
// Between the stale line and the grid. While the stale line is hidden the layout skips it, gap
// included, and the grid starts at the top.
constexpr int kStaleGap = 6;

QWidget* makeSpinner(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("board-loading"));
    auto* column = new QVBoxLayout(page);
    auto* spinner = new QProgressBar(page);
    // An empty range turns the progress bar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// Used both for new buttons and for those already on the board when the window class changes, so
// the two can't drift apart.
void applyButtonSpec(widgets::CorvButton* button, const widgets::BoardButtonSpec& spec) {
    button->setFontSize(spec.fontSize);
    button->setMinFontSize(spec.minFontSize);
    button->setFontWeight(QFont::Weight(spec.fontWeight));
    button->setMinHeight(spec.minHeight);
    button->setWrapWords(spec.wrapWords);
    button->setAutoSize(spec.autoSize);
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> loadAgain(QPointer<MainLayoutController> controller) {
    if (controller) co_await controller->loadMainLayout();
}

}  // namespace

// The initialisers read _deps because `deps` has been moved from by then; that works since _deps
// is the first member declared. With an embed flag off, the compose field or the buttons start
// without a parent, for the frame to place.
BoardPane::BoardPane(BoardPaneDeps deps, QWidget* parent)
    : QWidget(parent),
      _deps(std::move(deps)),
      _touchLook(services::touchLookRequested()),
      _group(new widgets::ShrinkGroup(this)),
      _compose(new widgets::BannerComposeField(_deps.embedComposeField ? this : nullptr)),
      _area(new QStackedWidget(this)),
      _spinner(makeSpinner(_area)),
      _errorCard(nullptr),
      _boardPage(new QWidget(_area)),
      _stale(new QLabel(_boardPage)),
      _grid(nullptr),
      _actions(new BoardActions(_group, _deps.embedActions ? this : nullptr)) {
    setObjectName(QStringLiteral("board-pane"));
    const QPointer<BoardPane> self(this);
    // These defaults must be set before the controllers are built from the deps, and the first-run
    // offer falls back on the layout's one too. An unset `shown` comes to mean that the pane still
    // exists, not that it is visible on screen.
    if (!_deps.layout.shown) _deps.layout.shown = [self] { return !self.isNull(); };
    if (!_deps.send.shown) _deps.send.shown = [self] { return !self.isNull(); };
    _layout = std::make_unique<MainLayoutController>(_deps.layout);
    _sender = std::make_unique<BoardSendController>(_deps.send, _selection);
    if (_deps.firstRun.ask) {
        FirstRunDeps offer = _deps.firstRun;
        if (!offer.page) offer.page = _deps.layout.page;
        if (!offer.prefs) offer.prefs = _deps.layout.prefs;
        if (!offer.messenger) offer.messenger = _deps.send.messenger;
        if (!offer.shown) offer.shown = _deps.layout.shown;
        if (!offer.reloadLayout) {
            // Holds a QPointer instead of the raw controller, so a call made after the controller
            // is gone finishes without loading.
            offer.reloadLayout = [controller = QPointer<MainLayoutController>(_layout.get())] {
                return loadAgain(controller);
            };
        }
        _firstRun = std::make_unique<FirstRunOffer>(std::move(offer));
        connect(_layout.get(), &MainLayoutController::freshLayout, this, [this](const models::Layout& layout) {
            platform::startUnawaited(_firstRun->maybeOfferFirstRun(layout),
                                     QStringLiteral("board pane: maybeOfferFirstRun"));
        });
    }

    _errorCard = new LayoutErrorCard(
        [self] {
            if (self)
                platform::startUnawaited(self->_layout->loadMainLayout(), QStringLiteral("board pane: loadMainLayout"));
        },
        [self] {
            if (self && self->_deps.onSignOut) self->_deps.onSignOut();
        },
        _area);

    _stale->setObjectName(QStringLiteral("board-stale-line"));
    _stale->setAlignment(Qt::AlignCenter);
    ui::setTextStyle(_stale, ui::TextStyle::small);
    _grid = new widgets::BoardGridView([this](int set, int item, const models::LayoutItem& value,
                                              QWidget* parent) { return _makeButton(set, item, value, parent); },
                                       _boardPage);
    _grid->setTouchLook(_touchLook);
    auto* boardColumn = new QVBoxLayout(_boardPage);
    boardColumn->setContentsMargins(0, 0, 0, 0);
    boardColumn->setSpacing(kStaleGap);
    boardColumn->addWidget(_stale);
    boardColumn->addWidget(_grid, 1);
    _stale->hide();

    _area->addWidget(_spinner);
    _area->addWidget(_errorCard);
    _area->addWidget(_boardPage);
    _area->setCurrentWidget(_spinner);

    connect(_compose, &widgets::BannerComposeField::composeChanged, this, &BoardPane::_onComposeChanged);
    connect(_compose, &widgets::BannerComposeField::submitted, this,
            [this] { platform::startUnawaited(_sender->send(), QStringLiteral("board pane: send")); });

    _actions->setOnSend([self] {
        if (self) self->pressSend();
    });
    _actions->setOnClear([self] {
        if (self) self->clear();
    });
    _actions->setOnEmergency([self] {
        if (self && self->_deps.onEmergency) self->_deps.onEmergency();
    });

    connect(_layout.get(), &MainLayoutController::applied, this, &BoardPane::_onApplied);
    connect(_layout.get(), &MainLayoutController::refusalChanged, this, [this] { _refreshArea(); });
    connect(_sender.get(), &BoardSendController::composeReset, this, [this] {
        _setComposeText(_selection.composeText());
        _refreshPicks();
        _refreshBoard();
        _refreshActions();
    });
    // Has to come after the body has made _errorCard and _grid, which are null until then and are
    // used without a check.
    _refreshWindowClass();
    _refreshActions();
}

BoardPane::~BoardPane() {
    // Parts the frame never took go with the pane.
    if (!_deps.embedComposeField && _compose && !_compose->parent()) delete _compose.data();
    // A part that has found a parent is that parent's to delete, and the QPointer reads null if it
    // has already gone. Embedded parts are children of the pane and go with it.
    if (!_deps.embedActions && _actions && !_actions->parent()) delete _actions.data();
}

void BoardPane::start() { _layout->start(); }

QString BoardPane::areaPage() const {
    if (_area->currentWidget() == _spinner) return QStringLiteral("loading");
    if (_area->currentWidget() == _errorCard) return QStringLiteral("failed");
    return QStringLiteral("board");
}

// The cast gives null both when the grid has no such button and when the widget is of another
// type, so callers check the result.
widgets::CorvButton* BoardPane::boardButton(int set, int item) const {
    return qobject_cast<widgets::CorvButton*>(_grid->button(set, item));
}

// The factory the grid calls for its buttons. It sets what depends on the item and the window
// class; highlight and long press depend on the picks and are left to _refreshPicks. The object
// name carries both indexes from zero, so the third item of the first set is "board-button-0-2".
QWidget* BoardPane::_makeButton(int set, int item, const models::LayoutItem& value, QWidget* parent) {
    auto* button = new widgets::CorvButton(
        value.value(), [set](const ui::AppButtons& b) { return b.paletteAt(set); }, parent);
    button->setObjectName(QStringLiteral("board-button-%1-%2").arg(set).arg(item));
    // A blank button still has a name a screen reader can say.
    if (value.value().trimmed().isEmpty()) button->setAccessibleName(QStringLiteral("Blank"));
    applyButtonSpec(button, widgets::boardButtonSpec(_window));
    button->setGroup(_group);
    const QPointer<BoardPane> self(this);
    // Copied for the press handler, which runs long after the `value` reference was passed in.
    const QString label = value.value();
    button->setOnPressed([self, set, item, label] {
        if (self) self->select(set, label, item);
    });
    return button;
}

void BoardPane::_onApplied() {
    const auto preset = _layout->preset();
    _board = _memo.boardFor(_layout->layout(), _layout->arrangement(), _layout->roomColumnTitle(),
                            preset == models::LayoutPreset::dynamicFlow);
    // The selection gets the new preset and board before anything is read back from it. The grid
    // then gets the board ahead of _refreshPicks, which finds its buttons through the grid.
    _selection.setPreset(preset);
    _selection.setBoard(_board);
    _setComposeText(_selection.composeText());
    _refreshBoard();
    _refreshArea();
    _refreshPicks();
    _refreshActions();
}

void BoardPane::_refreshArea() {
    switch (_layout->area()) {
        case BoardAreaKind::loading: _area->setCurrentWidget(_spinner); break;
        case BoardAreaKind::failed:
            _errorCard->setRefused(_layout->refused());
            _area->setCurrentWidget(_errorCard);
            break;
        case BoardAreaKind::fresh:
        case BoardAreaKind::stale:
            // Fresh and stale share one page, so the line is set on each pass; otherwise it would
            // stay up after a stale copy gives way to a fresh layout.
            _stale->setVisible(_layout->area() == BoardAreaKind::stale);
            _stale->setText(_layout->staleLine());
            _area->setCurrentWidget(_boardPage);
            break;
    }
}

void BoardPane::_refreshBoard() {
    _grid->setBoard(_board, _layout->preset(), _selection.dynamicStep(), _window.compact);
}

void BoardPane::_refreshPicks() {
    const QPointer<BoardPane> self(this);
    const auto& sets = _board.itemSets();
    for (int s = 0; s < sets.size(); ++s) {
        const auto& items = sets[s].items();
        for (int i = 0; i < items.size(); ++i) {
            auto* button = boardButton(s, i);
            // An item may have no button in the grid at the moment; it is skipped.
            if (!button) continue;
            const QString label = items[i].value();
            const bool picked = _selection.isPicked(s, i, label);
            button->setHighlighted(picked);
            button->setSelected(picked);
            if (models::allowsMultiPick(_board, s, i, _multipleRooms)) {
                button->setOnLongPress([self, s, i, label] {
                    if (self) self->addSelect(s, label, i);
                });
            } else {
                // Takes off a handler set on an earlier pass, for example after multiple rooms
                // were switched off. This is why setMultipleRooms ends by calling this method.
                button->setOnLongPress(nullptr);
            }
        }
    }
}

void BoardPane::_refreshActions() {
    if (!_actions) return;
    const bool dynamic = _layout->preset() == models::LayoutPreset::dynamicFlow;
    // Quick-reply mode and a room pick hide the button whatever the preset. Otherwise a preset
    // other than dynamicFlow always shows it, while dynamicFlow shows it only when the selection
    // asks for Send or for Next.
    const bool showSend =
        !_quickReplyMode && !_roomPick && (!dynamic || _selection.dynamicShowsSend() || _selection.dynamicShowsNext());
    _actions->setShowSend(showSend);
    _actions->setSendLabel(_selection.sendLabel());
    _actions->setClearLabel(_roomPick ? QStringLiteral("Cancel") : QStringLiteral("Clear"));
}

void BoardPane::_refreshWindowClass() {
    // The class comes from the whole window, not from the pane, which may be only a part of it.
    const QSizeF windowSize = QSizeF(window()->size());
    const widgets::WindowClass next = widgets::windowClassOf(windowSize);
    if (_compose) _compose->setScreen(widgets::ScreenClass::of(windowSize), true);
    _errorCard->setShortWindow(next.shortWindow);
    // Resizing within one class stops here, which spares restyling every button. The grid's own
    // compact flag is compared too, so a grid that was laid out with the other value is still
    // brought up to date.
    if (next == _window && _grid->gridLayout()->board().compact == next.compact) return;
    _window = next;
    if (_actions) _actions->setCompact(next.compact);
    const widgets::BoardButtonSpec spec = widgets::boardButtonSpec(next);
    const auto& sets = _board.itemSets();
    for (int s = 0; s < sets.size(); ++s)
        for (int i = 0; i < sets[s].items().size(); ++i)
            if (auto* button = boardButton(s, i)) applyButtonSpec(button, spec);
    _refreshBoard();
}

void BoardPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The class is refreshed first because _placeBody reads _window.narrow.
    _refreshWindowClass();
    _placeBody();
}

// Lays the parts out by hand from the top down: the banner if embedded, then the board area with
// the buttons under or beside it. Without embedded buttons the area takes all that is left, and
// setting their form is up to the frame.
void BoardPane::_placeBody() {
    const QSizeF windowSize = QSizeF(window()->size());
    QRectF rest(0, 0, width(), height());
    if (_deps.embedComposeField && _compose) {
        const double banner = std::ceil(widgets::bannerHeight(widgets::ScreenClass::of(windowSize), true));
        _compose->setGeometry(0, 0, width(), int(banner));
        // setTop moves only the top edge and keeps the bottom. In a pane 600 high with a banner of
        // 60, the rest runs from 68 to 600 and is 532 high.
        rest.setTop(banner + kGap);
    }
    if (!_deps.embedActions) {
        _area->setGeometry(rest.toRect());
        return;
    }
    const bool portrait = windowSize.height() > windowSize.width();
    if (!_actions) return;
    const auto form = widgets::actionsPlacement(false, portrait, _window.narrow, _touchLook);
    _actions->setForm(form);
    if (form == widgets::ActionsPlacement::bar) {
        // Continuing with a rest of 532 from 68: the area gets 532 - 56 - 8 = 468 and ends at 536,
        // and the bar runs from 544 to 600. The max keeps the height from going negative in a very
        // low pane.
        const QRectF area(rest.left(), rest.top(), rest.width(), std::max(0.0, rest.height() - kBarHeight - kGap));
        _area->setGeometry(area.toRect());
        _actions->setGeometry(QRectF(rest.left(), rest.bottom() - kBarHeight, rest.width(), kBarHeight).toRect());
    } else {
        const double column = widgets::actionsColumnWidth(_window.narrow);
        // The same split sideways: in a pane 800 wide with a column of 100, the area is 692 wide
        // and the column starts at 700.
        const QRectF area(rest.left(), rest.top(), std::max(0.0, rest.width() - column - kGap), rest.height());
        _area->setGeometry(area.toRect());
        _actions->setGeometry(QRectF(rest.right() - column, rest.top(), column, rest.height()).toRect());
    }
}

void BoardPane::setMultipleRooms(bool on) {
    _multipleRooms = on;
    _selection.setMultipleRooms(on);
    _refreshPicks();
}

void BoardPane::setEmergencyHidden(bool hidden) {
    if (_actions) _actions->setEmergencyHidden(hidden);
}

void BoardPane::setRoomPick(bool open, std::function<void()> onCancel) {
    // While this is set, clear() runs only `onCancel` and leaves the picks alone.
    _roomPick = open;
    _cancelRoomPick = std::move(onCancel);
    _refreshActions();
}

void BoardPane::setQuickReplyMode(bool on) {
    _quickReplyMode = on;
    _refreshActions();
}

void BoardPane::_setComposeText(const QString& text) {
    if (!_compose) return;
    // Marks the change as the pane's own. Without the flag, writing the text of a pick into the
    // field could pass for typing, and _onComposeChanged would clear that very pick.
    _settingCompose = true;
    _compose->setText(text);
    _settingCompose = false;
}

void BoardPane::_onComposeChanged(const QString& text) {
    // The field also reports restyling (a refit on resize) with the same text.
    if (_settingCompose || text == _selection.composeText()) return;
    _selection.setComposeText(text);
    const bool dynamic = _layout->preset() == models::LayoutPreset::dynamicFlow;
    // With no pick to drop and a preset other than dynamicFlow, storing the text is enough. In
    // dynamicFlow the buttons are still refreshed below.
    if (!_selection.anyPick() && !dynamic) return;
    // Typing and picking never make one page together.
    if (_selection.anyPick()) {
        _selection.clearSelections();
        _refreshPicks();
        if (dynamic) _refreshBoard();
    }
    _refreshActions();
}

// The selection decides whether this tap completes the page. If it returns After::send, the send
// starts without a press on Send, after the pick has been shown.
void BoardPane::select(int column, const QString& label, int index) {
    const auto after = _selection.select(column, label, index);
    _setComposeText(_selection.composeText());
    _refreshPicks();
    if (_layout->preset() == models::LayoutPreset::dynamicFlow) _refreshBoard();
    _refreshActions();
    if (after == models::BoardSelection::After::send)
        platform::startUnawaited(_sender->send(), QStringLiteral("board pane: send"));
}

// Unlike select, this never sends: a long press adds to the picks, and the page waits for a later
// action.
void BoardPane::addSelect(int column, const QString& label, int index) {
    _selection.addSelect(column, label, index);
    _setComposeText(_selection.composeText());
    _refreshPicks();
    _refreshActions();
}

void BoardPane::pressSend() {
    // While the button reads as Next, a press moves on from the current set instead of sending.
    // The advance can itself return After::send, and then the same press sends the page.
    if (_selection.dynamicShowsNext()) {
        const auto after = _selection.dynamicAdvance(_selection.dynamicCurrentSet());
        _refreshBoard();
        _refreshActions();
        if (after == models::BoardSelection::After::send)
            platform::startUnawaited(_sender->send(), QStringLiteral("board pane: send"));
        return;
    }
    platform::startUnawaited(_sender->send(), QStringLiteral("board pane: send"));
}

// The task runs at once up to its first suspension, so the board already shows the new picks when
// the call returns. Unlike the other senders, it awaits the send, so a caller can wait for the end
// of it.
QCoro::Task<void> BoardPane::sendPicks(models::Selections picks, QString composeText) {
    _selection.setPicks(std::move(picks), std::move(composeText));
    _setComposeText(_selection.composeText());
    _refreshPicks();
    if (_layout->preset() == models::LayoutPreset::dynamicFlow) _refreshBoard();
    _refreshActions();
    QCoro::Task<void> sending = _sender->send();
    co_await std::move(sending);
}

// One press does one thing, in this order: cancel an open room pick, take down an incoming page,
// or empty the board. With an incoming page shown over some picks, the first press removes the
// page and the second clears the picks.
void BoardPane::clear() {
    if (_roomPick) {
        if (_cancelRoomPick) _cancelRoomPick();
        return;
    }
    // The current message is hidden unless it is a live undo bar, which stays so that Clear
    // doesn't take away the chance to undo. An unset undoBarLive counts as no undo bar.
    const bool undoLive = _deps.send.undoBarLive && _deps.send.undoBarLive();
    if (!undoLive && _deps.send.messenger) _deps.send.messenger->hideCurrent();
    if (_deps.incomingShown && _deps.incomingShown()) {
        if (_deps.dismissIncoming) _deps.dismissIncoming();
        return;
    }
    _selection.clearSelections();
    // The stored text is emptied before the field, so the selection and the field agree when the
    // refreshes below run.
    _selection.setComposeText(QString());
    _setComposeText(QString());
    _refreshPicks();
    _refreshBoard();
    _refreshActions();
}

}  // namespace corvane::screens
