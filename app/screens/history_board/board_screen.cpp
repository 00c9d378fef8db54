/*
 * Runs the history board: loads the channel list, mirrors the signal store into the columns, and
 * carries out acknowledgements and quick replies. Store changes, the hide toggle and
 * acknowledgements in flight all end in _refreshColumns, which rebuilds card states from the
 * store, _hideAcked and _acknowledging. A card tap switches the send channel, then opens a
 * response sheet whose choices lead to _ack or sendQuickReply. Network work runs in coroutines
 * that may outlast the screen, so each takes a LifeWatch before its first suspension and checks it
 * before touching members again.
 */
#include "screens/history_board/board_screen.h"

#include "models/layout/account_settings.h"
#include "platform/unawaited_task.h"
#include "screens/history_board/board_area.h"
#include "screens/history_board/board_sheet.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_service.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/boot_spinner.h"
#include "widgets/corv_button.h"
#include "widgets/scaled_row.h"
#include "widgets/surface_tabs.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

const QString kGoneLine = QStringLiteral(
    "[BoardScreen] _sendQuickReply ignored: this screen is gone. A failure bar outlived its session and its RETRY "
    "was pressed.");

// Stands in for the acknowledgement when a retry has only the reply left to do.
QCoro::Task<bool> succeeded() { co_return true; }

}  // namespace

BoardScreen::BoardScreen(services::SignalRPageService& pageService, services::SignalStore& signalStore,
                         platform::PreferenceStore& prefs, BoardScreenOptions options, QWidget* parent)
    : QWidget(parent),
      _pageService(&pageService),
      _signalStore(&signalStore),
      _prefs(prefs),
      _options(std::move(options)) {
    setObjectName(QStringLiteral("board-screen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("History board screen"));
    auto* column = new QVBoxLayout(this);
    if (_options.embedded)
        column->setContentsMargins(8, 8, 8, 8);
    else
        column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(_options.embedded ? 8 : 12);
    column->addWidget(_buildHeader());

    _body = new QStackedWidget(this);
    // Has to be the first page added, because _refresh selects the spinner by index 0.
    widgets::addSpinnerPage(_body);
    _none = widgets::adminLabel(QStringLiteral("No channels to monitor"), ui::TextStyle::message, QFont::Normal,
                                nullptr, true, widgets::mutedText);
    _none->setObjectName(QStringLiteral("board-no-channels"));
    _none->setAlignment(Qt::AlignCenter);
    _body->addWidget(_none);
    // The callbacks hold a raw this, so each checks the watch before using it.
    const platform::LifeWatch life = _life.watch();
    BoardColumnActions actions;
    actions.ack = [this, life](const BoardPage& page) {
        if (life.alive()) platform::startUnawaited(_ack(page), QStringLiteral("Board acknowledge"));
    };
    actions.tapIn = [this, life](const BoardPage& page, const models::ChannelItem& channel) {
        if (life.alive()) platform::startUnawaited(onTapCard(page, channel), QStringLiteral("Board card"));
    };
    _area = new BoardArea(boardMetrics(_options.pane), actions);
    _body->addWidget(_area);
    column->addWidget(_body, 1);

    // Every change of the store rebuilds the columns whose cards changed.
    connect(&signalStore, &services::SignalStore::changed, this, &BoardScreen::_refreshColumns);
    connect(&pageService.events(), &services::PageEvents::channelUpdates, this,
            [this] { platform::startUnawaited(_loadColumns(), QStringLiteral("Board columns")); });
    // Nothing here clears the flag again; from then on failure bars give the session's end as the
    // reason.
    connect(&pageService.events(), &services::PageEvents::sessionExpired, this, [this] { _sessionEnded = true; });
    _refresh();
    platform::startUnawaited(_loadColumns(), QStringLiteral("Board columns"));
    platform::startUnawaited(
        // The store is a copy: the screen's own may be gone when the read answers.
        // No captures: a coroutine lambda's captures die at its first suspension.
        [](BoardScreen* screen, platform::LifeWatch life, services::MainScreenStore prefs) -> QCoro::Task<void> {
            const services::MainScreenStore::Result<bool> hide = co_await prefs.boardHideAcked();
            if (!life.alive()) co_return;
            // If the read gives no value, acknowledged pages stay visible.
            screen->_hideAcked = hide.valueOr(false);
            screen->_refreshHideButton();
            screen->_refreshColumns();
        }(this, life, _prefs),
        QStringLiteral("Board preference"));
    // The stored replies are needed only when the options supply no labels, fixed or by callback.
    if (!_options.replyLabels && !_options.currentReplyLabels)
        platform::startUnawaited(_loadQuickReplies(), QStringLiteral("Board replies"));
}

services::SignalRPageService* BoardScreen::pageService() const { return _pageService.data(); }
services::SignalStore* BoardScreen::signalStore() const { return _signalStore.data(); }

BoardScreen::~BoardScreen() {
    // Ends the life before anything else, so a coroutine resuming later, or a callback run by
    // closing the sheet, finds the watch dead.
    _life.end();
    if (_sheet) _sheet->close();
}

QWidget* BoardScreen::_buildHeader() {
    _hideButton = new widgets::CorvButton(
        QString(), [](const ui::AppButtons& b) { return b.neutral; }, this);
    _hideButton->setObjectName(QStringLiteral("board-hide-acked"));
    _hideButton->setMinHeight(_options.embedded ? 40 : 56);
    _hideButton->setFontSize(_options.embedded ? 15 : 17);
    _hideButton->setOnPressed([this] { _toggleHideAcked(); });
    // The button was created without a label; this gives it text, style and accessible name in one
    // go.
    _refreshHideButton();
    if (_options.embedded) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(_hideButton);
        layout->addStretch(1);
        if (_options.headerTrailing) {
            _options.headerTrailing->setParent(row);
            layout->addWidget(_options.headerTrailing);
        }
        return row;
    }
    // Full screen: scaled down as a whole when narrow, never wrapped.
    auto* top = new widgets::ScaledRow(8, this);
    top->setObjectName(QStringLiteral("board-top-row"));
    // Without a factory for the other surface there is nothing to switch to, so the tabs are left
    // out.
    if (_options.makeRoomsSurface) {
        _tabs = new widgets::SurfaceTabs(
            widgets::SurfaceTabs::kBoardSurface, [this](int index) { switchSurface(index); }, top);
        top->addControl(_tabs, _tabs->button());
    }
    top->addStretch();
    top->addButton(_hideButton);
    top->addButton(widgets::backButton(this, 90));
    return top;
}

void BoardScreen::_refreshHideButton() {
    // An open eye while acknowledged pages show, a crossed one while they are hidden.
    const QString eye = _hideAcked ? QStringLiteral("\u25CC  ") : QStringLiteral("\u25C9  ");
    _hideButton->setLabel(eye + QStringLiteral("Hide Acknowledged"));
    if (_hideAcked)
        _hideButton->setStyleFor([](const ui::AppButtons& b) { return b.go; });
    else
        _hideButton->setStyleFor([](const ui::AppButtons& b) { return b.neutral; });
    // The spoken name tells what a press will do, so it changes with the state while the visible
    // words stay the same.
    _hideButton->setAccessibleName(_hideAcked ? QStringLiteral("Show acknowledged")
                                              : QStringLiteral("Hide acknowledged"));
}

BoardSheet* BoardScreen::sheet() const { return _sheet ? qobject_cast<BoardSheet*>(_sheet->content()) : nullptr; }

QStringList BoardScreen::_quickReplyLabels() const {
    // The callback is asked each time a sheet opens, so its labels can change while the screen is
    // up. It takes precedence over the fixed labels and the loaded set.
    if (_options.currentReplyLabels) return _options.currentReplyLabels();
    return boardReplyLabels(_options.replyLabels, _offerReplies, _replySet,
                            ui::AppThemeLookup::of(const_cast<BoardScreen*>(this)).pack());
}

// Runs at start and again on each channel update. The service is held weakly and checked again
// after the wait, since either it or the screen may be gone by then.
QCoro::Task<void> BoardScreen::_loadColumns() {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    if (!page) co_return;
    const QList<models::ChannelItem> channels = co_await page->layouts().channelItems();
    if (!life.alive() || !page) co_return;
    BoardChannelFilter filter;
    filter.emergencyChannelId = page->session().emergencyChannelId;
    filter.selected = page->session().selectionSet();
    filter.isVisible = [page](const QString& id) { return page && page->channels().isChannelVisible(id); };
    _columns = boardColumns(channels, filter);
    // Cleared before _refresh, because _refreshColumns does nothing while loading. The columns are
    // also set first, so that the same call fills the new ones with cards.
    _loading = false;
    _area->setChannels(_columns);
    _refresh();
    emit columnsLoaded();
}

QCoro::Task<void> BoardScreen::_loadQuickReplies() {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> page = _pageService;
    if (!page) co_return;
    const models::QuickReplySet replies = co_await page->settingsLayouts().quickReplySet();
    if (!life.alive() || !page) co_return;
    const models::AccountSettings settings = co_await page->settingsLayouts().accountSettings();
    if (!life.alive()) co_return;
    // Both answers are in before either is stored, so a sheet never sees new replies with an old
    // offer setting.
    _replySet = replies;
    // Only an explicit false turns replies off; a setting that was never made counts as on.
    _offerReplies = settings.offerReplies() != std::optional<bool>(false);
}

void BoardScreen::_refresh() {
    if (_loading)
        _body->setCurrentIndex(0);
    else if (_columns.isEmpty())
        _body->setCurrentWidget(_none);
    else
        _body->setCurrentWidget(_area);
    _refreshColumns();
}

// Recomputes the card states of every column and leaves it to setCards to skip those that did not
// change. It is cheap to call too often, but any change to _hideAcked or _acknowledging must be
// followed by it.
void BoardScreen::_refreshColumns() {
    if (!_signalStore || _loading) return;
    services::SignalStore* store = _signalStore;
    const auto isAcked = [store](const QString& id) { return store->isAcked(id); };
    for (BoardColumn* column : _area->columns()) {
        const QList<BoardPage> pages =
            visibleBoardSignals(store->signalsFor(column->channel().channelId()), _hideAcked, isAcked);
        QList<BoardCardState> cards;
        cards.reserve(pages.size());
        for (const BoardPage& page : pages) {
            BoardCardState card;
            card.page = page;
            card.acked = store->isAcked(page.signalId());
            // The store knows finished acknowledgements; those still under way are known only to
            // this screen's set.
            card.inFlight = _acknowledging.contains(page.signalId());
            card.sender = _pageService ? _pageService->senderLabel(page) : QString();
            if (card.acked) card.ackerName = store->ackerName(page.signalId()).value_or(QString());
            cards << card;
        }
        column->setCards(cards);
    }
}

namespace {

// This device's send channel, as the user's action named for them.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<bool> sendOn(QPointer<services::SignalRPageService> service, QString channelId) {
    if (!service) co_return false;
    // The action is started first because its pass goes into the channel switch. finish then takes
    // both over and hands back the switch's answer.
    services::UserAction counted =
        service->userActions().start(QStringLiteral("Send on ") + service->channelName(channelId));
    QCoro::Task<bool> switching = service->setActiveChannel(counted.pass(), channelId);
    const bool switched = co_await services::UserActions::finish(std::move(counted), std::move(switching));
    co_return switched;
}

}  // namespace

// Page and channel are taken by value: the card that was tapped may be rebuilt and deleted while
// the switch is awaited.
QCoro::Task<void> BoardScreen::onTapCard(BoardPage page, models::ChannelItem channel) {
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> service = _pageService;
    if (!service) co_return;
    // This device's send channel becomes the card's; the sheet opens whatever the answer.
    const bool switched = co_await sendOn(service, channel.channelId());
    (void)switched;
    // The user may have left during the switch, and a sheet must not open over another screen.
    if (!life.alive() || !widgets::isRouteShown(this)) co_return;
    openResponseSheet(page, channel);
}

void BoardScreen::openResponseSheet(const BoardPage& page, const models::ChannelItem& channel) {
    // At most one sheet is open, and _sheet refers to the latest.
    if (_sheet) _sheet->close();
    QWidget* window = this->window();
    auto* content = new BoardSheet(channel.name(), boardCardText(boardCardContent(page)), _quickReplyLabels(),
                                   window ? window->width() : width());
    _sheet = ui::BottomSheet::open(this, content, 0.9);
    if (!_sheet) return;
    QPointer<BoardScreen> self(this);
    // The handlers keep their own weak pointer to this sheet, so they close the one they belong to
    // even if _sheet has moved on.
    QPointer<ui::BottomSheet> sheet = _sheet;
    const QString channelId = channel.channelId();
    connect(content, &BoardSheet::replyChosen, this, [self, sheet, page, channelId](const QString& label) {
        if (sheet) sheet->close();
        if (!self) return;
        // Told of the chosen label before the reply starts, so it hears of replies that later fail
        // too.
        if (self->_options.followPage) self->_options.followPage(page, label);
        platform::startUnawaited(self->sendQuickReply(label, page, true, channelId), QStringLiteral("Quick reply"));
    });
    connect(content, &BoardSheet::acknowledgeChosen, this, [self, sheet, page] {
        if (sheet) sheet->close();
        if (self) platform::startUnawaited(self->_ack(page), QStringLiteral("Board acknowledge"));
    });
    connect(content, &BoardSheet::composeChosen, this, [self, sheet] {
        if (sheet) sheet->close();
        if (!self) return;
        // Composing happens on the screen below, so this one is popped if there is something to
        // return to.
        ui::Navigator* navigator = ui::Navigator::of(self);
        if (navigator && navigator->canPop()) navigator->pop();
    });
    connect(content, &BoardSheet::closeChosen, this, [sheet] {
        if (sheet) sheet->close();
    });
}

// Posts one acknowledgement and answers whether it succeeded, without any notice; _ack and
// sendQuickReply report the outcome in their own ways. A second request for a page already in
// flight answers false and posts nothing.
QCoro::Task<bool> BoardScreen::_ackPost(BoardPage page) {
    const QString id = page.signalId();
    // One acknowledgement per page in flight from this screen.
    if (_acknowledging.contains(id)) co_return false;
    const platform::LifeWatch life = _life.watch();
    QPointer<services::SignalRPageService> service = _pageService;
    if (!service) co_return false;
    // Entered before the wait and drawn at once, so the card's button is disabled while the
    // request runs.
    _acknowledging.insert(id);
    _refreshColumns();
    const bool ok = co_await service->acknowledge(service->ackChannelFor(page), id, page.version());
    // The id is removed on failure too, which enables the button again for another try. If the
    // screen is gone, so is the set, and only the result is passed on.
    if (life.alive()) {
        _acknowledging.remove(id);
        _refreshColumns();
    }
    co_return ok;
}

QCoro::Task<void> BoardScreen::_ack(BoardPage page) {
    const platform::LifeWatch life = _life.watch();
    // Looked up before the wait while the screen is certainly there, and held weakly because it
    // may vanish meanwhile.
    QPointer<ui::SnackBarMessenger> messenger(ui::SnackBarMessenger::of(this));
    const bool ok = co_await _ackPost(std::move(page));
    if (!life.alive()) co_return;
    emit ackFinished(ok);
    // The signal above reports every outcome; the bar appears only for a failure and only while
    // this screen is showing.
    if (ok || !messenger || !widgets::isRouteShown(this)) co_return;
    ui::SnackBar bar;
    bar.text = _sessionEnded ? kAckSessionEndedText : QStringLiteral("Acknowledge failed. Tap to retry");
    bar.duration = std::chrono::seconds(_sessionEnded ? 6 : 3);
    bar.background = ui::sharedMarks().failure;
    bar.key = QStringLiteral("board-ack-failed");
    messenger->show(bar);
}

// Sends the text on exactly the given channel, or not at all. The result keeps resendId on the
// early exits, so a later retry still carries the same id.
QCoro::Task<services::PageSendResult> BoardScreen::_sendReplyOn(QString text, QString channelId, QString resendId) {
    services::PageSendResult result;
    result.signalId = resendId;
    QPointer<services::SignalRPageService> service = _pageService;
    if (!service || channelId.isEmpty()) co_return result;
    // Only on the sheet's channel: when it cannot become the send channel, nothing goes out.
    if (service->sendChannelId() != std::optional<QString>(channelId)) {
        const bool switched = co_await sendOn(service, channelId);
        // Checked again after the wait: the switch may have failed, the service may have gone, or
        // another switch may have moved the send channel since.
        if (!switched || !service || service->sendChannelId() != std::optional<QString>(channelId)) co_return result;
    }
    services::PageRequest request;
    request.message = text;
    request.channelIdOverride = channelId;
    request.resendSignalId = resendId;
    services::PageSendResult sent = co_await service->sendPage(std::move(request));
    // A result without an id would lose the link to the first attempt, so the earlier one is put
    // back.
    if (sent.signalId.isEmpty()) sent.signalId = resendId;
    co_return sent;
}

// Runs up to two halves, the reply and the acknowledgement, and reports them as one outcome. A
// missing page skips the acknowledgement and send = false skips the reply; a skipped half counts
// as succeeded. RETRY calls this method again with just the open half.
QCoro::Task<void> BoardScreen::sendQuickReply(QString text, std::optional<BoardPage> page, bool send, QString channelId,
                                              QString resendId) {
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger(ui::SnackBarMessenger::of(this));
    QPointer<services::SignalRPageService> service = _pageService;
    // The acknowledgement starts first and runs beside the reply.
    QCoro::Task<bool> acking = page ? _ackPost(*page) : succeeded();
    bool sent = true;
    QString replyId = resendId;
    if (send) {
        const services::PageSendResult result = co_await _sendReplyOn(text, channelId, resendId);
        sent = result.posted;
        replyId = result.signalId;
    }
    // Awaited even when the reply failed, because the notice and the retry need both results.
    const bool acknowledged = co_await std::move(acking);
    if (!life.alive()) co_return;
    emit quickReplyFinished(sent, acknowledged);
    // Only a full success can be silenced; a failure is always shown if there is a messenger.
    if (sent && acknowledged && _options.suppressSentNotice && _options.suppressSentNotice()) co_return;
    if (!messenger) co_return;
    // Clears the bar now showing, so the new outcome does not wait behind an old one.
    messenger->hideCurrent();
    ui::SnackBar bar;
    if (sent && acknowledged) {
        bar.text = QStringLiteral("Sent: \"") + text + QLatin1Char('"');
        bar.duration = std::chrono::seconds(2);
        bar.key = QStringLiteral("board-reply-sent");
        messenger->show(bar);
        co_return;
    }
    bar.text = quickReplyFailureText(sent, acknowledged, text);
    bar.duration = ui::kSnackBarPersistentDuration;
    bar.background = ui::sharedMarks().failure;
    bar.key = QStringLiteral("board-reply-failed");
    // With the session over a retry is pointless, so the bar carries no RETRY and goes away after
    // 6 seconds instead of staying.
    if (_sessionEnded) {
        bar.text += kReplySessionEndedSuffix;
        bar.duration = std::chrono::seconds(6);
        messenger->show(bar);
        co_return;
    }
    // RETRY repeats only the half that failed; a reply that failed goes again with its own id.
    const std::optional<BoardPage> retryPage = acknowledged ? std::nullopt : page;
    // If the reply went out but the acknowledgement failed, retryPage is set and retrySend is
    // false, so nothing is sent twice. The other way round retryPage is empty and only the reply
    // goes again, under replyId.
    const bool retrySend = !sent;
    bar.action = ui::SnackBarAction{
        QStringLiteral("RETRY"), [this, life, service, text, retryPage, retrySend, channelId, replyId] {
            // A persistent bar can outlive the screen, so the watch is checked before this is
            // used; the press is then only logged, and noted on the service if that still exists.
            if (!life.alive()) {
                if (service) service->events().note(kGoneLine);
                qInfo().noquote() << kGoneLine;
                return;
            }
            platform::startUnawaited(sendQuickReply(text, retryPage, retrySend, channelId, replyId),
                                     QStringLiteral("Quick reply retry"));
        }};
    messenger->show(bar);
}

// The columns change at once and the preference is written afterwards. The write's result is
// ignored, so a failed write leaves the choice in force for this screen only.
void BoardScreen::_toggleHideAcked() {
    _hideAcked = !_hideAcked;
    _refreshHideButton();
    _refreshColumns();
    platform::startUnawaited(
        // No captures: a coroutine lambda's captures die at its first suspension.
        [](services::MainScreenStore prefs, bool hide) -> QCoro::Task<void> {
            const services::MainScreenStore::Status written = co_await prefs.setBoardHideAcked(hide);
            (void)written;
        }(_prefs, _hideAcked),
        QStringLiteral("Board preference"));
}

void BoardScreen::switchSurface(int index) {
    if (index == widgets::SurfaceTabs::kBoardSurface || !_options.makeRoomsSurface) return;
    ui::Navigator* navigator = ui::Navigator::of(this);
    // Ignores a switch while another screen lies on top, since pushReplacement would then replace
    // the wrong one.
    if (!navigator || !navigator->isCurrent(this)) return;
    navigator->pushReplacement(_options.makeRoomsSurface());
}

void BoardScreen::paintEvent(QPaintEvent*) {
    // An embedded board leaves the background to its host.
    if (_options.embedded) return;
    QPainter painter(this);
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

}  // namespace corvane::screens
