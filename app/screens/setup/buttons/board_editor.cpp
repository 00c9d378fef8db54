#include "screens/setup/buttons/board_editor.h"

#include "platform/unawaited_task.h"
#include "screens/setup/buttons/board_copy_pass.h"
#include "screens/setup/buttons/shared_button_editor.h"

#include "models/layout/tag_grammar.h"
#include "screens/setup/shell/setup_log.h"
#include "screens/setup/shell/setup_task.h"
#include "services/app/ids.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "ui/snack_bar_messenger.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>
#include "ui/theme/app_theme.h"

namespace corvane::screens::setup {

namespace {

constexpr qint64 kBoardAccountType = models::ChannelItem::kMasterType;
constexpr qint64 kBoardUserType = models::ChannelItem::kUserType;
constexpr std::chrono::milliseconds kBoardSaveFailedNote{3000};
constexpr std::chrono::milliseconds kBoardSyncFailedNote{8000};
constexpr std::chrono::milliseconds kBoardMovedNote{8000};
QCoro::Task<QList<services::ChannelBoard>> noBoards() { co_return {}; }
QCoro::Task<QList<services::ChannelBoard>> keptBoards(QList<services::ChannelBoard> boards) {
    QList<services::ChannelBoard> copy = boards;
    co_return copy;
}
}  // namespace

QSet<QString> duplicatedLabels(const QList<models::LayoutItem>& items) {
    QSet<QString> seen;
    QSet<QString> twice;
    for (const auto& item : items)
        if (seen.contains(item.value()))
            twice.insert(item.value());
        else
            seen.insert(item.value());
    return twice;
}

QStringList newDuplicateLabels(const QList<models::LayoutItem>& edited, const QList<models::LayoutItem>& loaded) {
    const QSet<QString> before = duplicatedLabels(loaded);
    QStringList out;
    for (const QString& label : duplicatedLabels(edited))
        if (!before.contains(label)) out << label;
    // Character-code order, as QString compares.
    std::sort(out.begin(), out.end());
    return out;
}

QString duplicateRefusalText(const QStringList& entries) {
    return QStringLiteral("Not saved: ") + entries.join(QStringLiteral(", ")) + QLatin1Char(' ') +
           (entries.size() == 1 ? QStringLiteral("is a duplicate") : QStringLiteral("are duplicates")) +
           QStringLiteral(
               ". Two buttons in one column cannot share a name. The server keeps only one. Rename or "
               "remove one, and your changes will save.");
}

BoardEditor::BoardEditor(SetupContext& context, QWidget* dialogHost, QObject* parent)
    : QObject(parent), _context(context), _host(dialogHost) {
    _loop = new SaveLoop([this](services::ActionPass action) { return _pass(std::move(action)); },
                         {.passAgainAfterFailure = true}, this);
    _loop->setPassFromCopy([this] { return _copyPass(); });
    _loop->setWhat(QStringLiteral("Buttons"));
    _sharing = new SharedButtonEditor(_context, *this, dialogHost);
    _context.addLoop(_loop);
    connect(_loop, &SaveLoop::runningChanged, this, &BoardEditor::changed);
    connect(_loop, &SaveLoop::runEnded, this, &BoardEditor::_runEnded);
    QPointer<BoardEditor> self(this);
    _reload = _context.parking().add([self] { return !self || !self->_loop->isQuiet() || self->_mainLoading; },
                                     [self] {
                                         if (self)
                                             platform::startUnawaited(self->loadMain(true),
                                                                      QStringLiteral("board editor: loadMain"));
                                     });
    _lostReload = _context.parking().add([self] { return !self || !self->_loop->isQuiet() || self->_mainLoading; },
                                         [self] {
                                             if (self) self->_reloadLostBoard();
                                         });
    connect(&_context.pageService().events(), &services::PageEvents::channelUpdates, this,
            &BoardEditor::onChannelsChanged);
}

BoardEditor::~BoardEditor() { _life.end(); }

QString BoardEditor::selectedChannelName() const {
    for (const auto& channel : _boardChannels)
        if (_selectedChannelId && channel.channelId() == *_selectedChannelId) return channel.name();
    return QStringLiteral("Channel");
}

bool BoardEditor::mainReloadParked() const { return _context.parking().isParked(_reload); }

std::optional<QString> BoardEditor::_defaultSelectedChannelId() const {
    const std::optional<QString> send = _context.pageService().sendChannelId();
    for (const auto& channel : _boardChannels)
        if (send && channel.channelId() == *send) return channel.channelId();
    for (const auto& channel : _boardChannels)
        if (channel.type() == kBoardAccountType) return channel.channelId();
    if (!_boardChannels.isEmpty()) return _boardChannels.constFirst().channelId();
    return std::nullopt;
}

void BoardEditor::scheduleMainPersist() {
    _unsaved = false;
    _loop->schedule();
    emit changed();
}

QCoro::Task<void> BoardEditor::whenMainSettled() {
    // Only a running run is waited for: edits a failed run left behind are
    // marked unsaved and wait for "Retry" or the next edit, not for a waiter.
    if (!_loop->isRunning()) co_return;
    co_await _loop->whenRunEnds();
}

void BoardEditor::_runEnded(bool ok) {
    if (std::exchange(_carrierLost, false)) {
        // Nothing was written: the edits were made on a board this channel no longer shows.
        _unsaved = false;
        emit changed();
        // A change an open dialog still makes lands on this board, and its save ends here too.
        _context.parking().park(_lostReload);
        _context.parking().maybeApply();
        return;
    }
    // Edits a failed or refused run leaves behind are marked unsaved, with "Retry".
    _unsaved = !ok;
    // A refused run has its own bar (the duplicates); the connection was fine.
    if (!ok && !std::exchange(_lastPassRefused, false))
        _context.note(QStringLiteral("Could not save changes. Column changes may not be kept. Check your connection."),
                      kBoardSaveFailedNote, true);
    emit changed();
    _context.parking().maybeApply();
}

QCoro::Task<void> BoardEditor::loadMain(bool isRefresh) {
    const platform::LifeWatch life = _life.watch();
    services::SignalRPageService& service = _context.pageService();
    if (!isRefresh && !_mainLoading) {
        _mainLoading = true;
        emit changed();
    }
    const int generation = _loop->generation();
    const int epoch = isRefresh ? _loadEpoch : ++_loadEpoch;
    if (!_selectedChannelId) {
        const QList<models::ChannelItem> channels = co_await service.layouts().channelItems();
        if (!life.alive()) co_return;
        _boardChannels.clear();
        for (const auto& channel : channels)
            if ((channel.type() == kBoardAccountType || channel.type() == kBoardUserType) &&
                service.channels().isChannelVisible(channel.channelId()))
                _boardChannels << channel;
        _selectedChannelId = _defaultSelectedChannelId();
        if (_selectedChannelId) emit channelSwitched();
    }
    services::LayoutRead read = services::LayoutRead::none();
    if (_selectedChannelId) {
        const QString channelId = *_selectedChannelId;
        read = co_await service.layouts().layoutForChannelChecked(channelId);
        if (!life.alive()) co_return;
        // A read for a channel no longer selected, or overtaken by a later load, is dropped.
        if (_selectedChannelId != channelId || _loadEpoch != epoch) co_return;
    } else if (_boardChannels.isEmpty()) {
        read = services::LayoutRead::unreached();
    }
    if (isRefresh && !read.reached) {
        // A refresh that could not read keeps what is shown; the next change tries again.
        co_return;
    }
    const bool applies =
        !isRefresh || (!_context.parking().dialogOpen() && _loop->isQuiet() && _loop->generation() == generation);
    if (!applies) {
        // A refresh that crossed an edit or a dialog runs again once that is over.
        _context.parking().park(_reload);
        _context.parking().maybeApply();
        co_return;
    }
    _mainLayout = read.layout;
    _mainSets.clear();
    if (_mainLayout)
        for (const auto& set : _mainLayout->itemSets()) _mainSets << EditSet::from(set);
    _resetSyncBase();
    _mainLoading = false;
    emit changed();
    startSetupTask(_loadOtherLayouts(false), QStringLiteral("Other boards"));
    if (!isRefresh) _context.parking().maybeApply();
}

void BoardEditor::adoptMainLayout(const models::Layout& layout) {
    ++_loadEpoch;
    _mainLayout = layout;
    _mainSets.clear();
    for (const auto& set : layout.itemSets()) _mainSets << EditSet::from(set);
    _resetSyncBase();
    _mainLoading = false;
    emit changed();
}

void BoardEditor::_resetSyncBase() {
    _syncBase.clear();
    for (const EditSet& set : std::as_const(_mainSets))
        for (const auto& item : set.items)
            if (const auto id = item.buttonId()) _syncBase.insert(*id, item);
}

QCoro::Task<QList<services::ChannelBoard>> BoardEditor::otherLayouts(bool refresh) {
    // Not a coroutine itself: it hands out the load in flight, or the kept result.
    const QString key = _mainLayout ? _mainLayout->layoutId() : QString();
    if (!refresh && key == _otherLayoutsKey) {
        if (_otherLayouts) return keptBoards(*_otherLayouts);
        // A local owner: the load may end, and be replaced, while it is joined.
        // A load that ended without a kept result could not read every board: read again.
        if (const auto flight = _otherFlight; flight && flight->isRunning()) return flight->join(&noBoards);
    }
    _otherLayoutsKey = key;
    _otherLayouts.reset();
    const auto flight = std::make_shared<platform::SingleFlight<QList<services::ChannelBoard>>>();
    _otherFlight = flight;
    QPointer<BoardEditor> self(this);
    return flight->join([self, key] { return self ? self->_loadOthers(key) : noBoards(); });
}

QCoro::Task<void> BoardEditor::_loadOtherLayouts(bool refresh) {
    const QList<services::ChannelBoard> boards = co_await otherLayouts(refresh);
    Q_UNUSED(boards);
}

QCoro::Task<QList<services::ChannelBoard>> BoardEditor::_loadOthers(QString key) {
    const platform::LifeWatch life = _life.watch();
    services::OtherBoards read;
    if (!key.isEmpty()) {
        try {
            QCoro::Task<services::OtherBoards> loading =
                services::otherChannelBoards(services::boardReadsOf(_context.pageService()), key);
            read = co_await std::move(loading);
        } catch (...) {
            read = {{}, false};
        }
    }
    // A failed or partial read says nothing about what is not shared: it is
    // neither kept nor taken for the shared ids.
    if (life.alive() && _otherLayoutsKey == key && read.complete) {
        _otherLayouts = read.boards;
        _sharedIds = services::sharedIdsIn(read.boards);
        _sharedKnownFor = key;
        emit changed();
    }
    co_return read.boards;
}

QCoro::Task<void> BoardEditor::selectChannel(QString channelId) {
    if (_selectedChannelId && *_selectedChannelId == channelId) co_return;
    const platform::LifeWatch life = _life.watch();
    co_await whenMainSettled();
    if (!life.alive()) co_return;
    _selectedChannelId = channelId;
    _mainLayout.reset();
    _mainSets.clear();
    _sharedIds.clear();
    _sharedKnownFor.clear();
    _syncBase.clear();
    _forkedIds.clear();
    _unsaved = false;
    _mainLoading = true;
    emit channelSwitched();
    emit changed();
    co_await loadMain();
}

void BoardEditor::_reloadLostBoard() {
    _context.note(QStringLiteral("Not saved: another device changed the buttons of ") + selectedChannelName() +
                      QStringLiteral(". They show as they are now; make your change again."),
                  kBoardMovedNote, true);
    startSetupTask(loadMain(), QStringLiteral("Board"));
}

void BoardEditor::onLayoutChanged(const QString& layoutId) {
    if (!_mainLayout || _mainLayout->layoutId() == layoutId) _context.parking().park(_reload);
}

void BoardEditor::onChannelsChanged() { startSetupTask(_checkCarrier(), QStringLiteral("Board channel")); }

QCoro::Task<void> BoardEditor::_checkCarrier() {
    if (!_mainLayout || !_selectedChannelId) co_return;
    const platform::LifeWatch life = _life.watch();
    const QString channelId = *_selectedChannelId;
    services::PageLayouts& layouts = _context.pageService().layouts();
    const QList<models::ChannelItem> channels = co_await layouts.channelItems();
    if (!life.alive() || channels.isEmpty() || !_mainLayout || _selectedChannelId != channelId) co_return;
    const QString carried =
        layouts.applyLayoutOverride(channelId, services::PageLayouts::listedLayoutIdOf(channels, channelId));
    if (carried == _mainLayout->layoutId()) co_return;
    // A refresh: it waits for edits under way, whose pass finds the change itself.
    _context.parking().park(_reload);
    _context.parking().maybeApply();
}

QList<models::LayoutItemSet> BoardEditor::editView() const {
    QList<models::LayoutItemSet> view;
    for (const EditSet& set : _mainSets)
        view << models::LayoutItemSet(set.name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(),
                                      set.items);
    return view;
}

models::LayoutPurposes BoardEditor::editPurposes() const {
    return models::LayoutPurposes::of(editView(), _context.roomColumn(), true);
}

QList<models::LayoutItemSet> BoardEditor::rebuildAllSets() {
    QList<models::LayoutItemSet> sets;
    for (EditSet& set : _mainSets) {
        for (auto& item : set.items)
            if (!item.buttonId()) item = item.withButtonId(models::newButtonId());
        sets << set.toSet();
    }
    return sets;
}

QString BoardEditor::currentId(const QString& id) const {
    QString now = id;
    // Each fork maps to ids it drew itself, so the chain ends; the bound only guards bad data.
    for (int hops = 0; hops <= _forkedIds.size(); ++hops) {
        const auto next = _forkedIds.constFind(now);
        if (next == _forkedIds.cend()) break;
        now = *next;
    }
    return now;
}

namespace {
bool sameButton(const models::LayoutItem& wanted, const std::optional<QString>& wantedId,
                const models::LayoutItem& here) {
    if (wantedId) return here.buttonId() == wantedId;
    const auto idless = [](const models::LayoutItem& one) {
        return models::tagWithKeyValue(one.tag(), QStringLiteral("bid"), std::nullopt);
    };
    return here.value() == wanted.value() && here.sound() == wanted.sound() && idless(here) == idless(wanted);
}
}  // namespace

std::optional<std::pair<int, int>> BoardEditor::locate(const models::LayoutItem& item, int column, int index) const {
    const std::optional<QString> old = item.buttonId();
    const std::optional<QString> id = old ? std::optional<QString>(currentId(*old)) : std::nullopt;
    if (column >= 0 && column < _mainSets.size() && index >= 0 && index < _mainSets[column].items.size() &&
        sameButton(item, id, _mainSets[column].items[index]))
        return std::pair{column, index};
    for (int c = 0; c < _mainSets.size(); ++c)
        for (int i = 0; i < _mainSets[c].items.size(); ++i)
            if (sameButton(item, id, _mainSets[c].items[i])) return std::pair{c, i};
    return std::nullopt;
}

int BoardEditor::columnNamed(const QString& name, int hint) const {
    if (hint >= 0 && hint < _mainSets.size() && _mainSets[hint].name == name) return hint;
    for (int c = 0; c < _mainSets.size(); ++c)
        if (_mainSets[c].name == name) return c;
    return -1;
}

QCoro::Task<SaveLoop::PassResult> BoardEditor::_pass(services::ActionPass action) {
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    // The pass goes on after setup went, but not after the session did (a sign-out, a quit).
    const QPointer<services::SignalRPageService> service = &_context.pageService();
    if (!_mainLayout || _mainLayout->layoutId().isEmpty()) co_return SaveLoop::PassResult::nothingToWrite;
    const models::Layout board = *_mainLayout;

    const QStringList entries = duplicateEntries(_mainSets);
    if (!entries.isEmpty()) {
        // One bar at a time: it stays until dismissed.
        if (messenger && !_refusalShowing) {
            ui::SnackBar bar;
            bar.text = duplicateRefusalText(entries);
            bar.duration = ui::kSnackBarPersistentDuration;
            bar.background = ui::sharedMarks().failure;
            bar.key = QStringLiteral("setup-duplicate-bar");
            // Stays until dismissed, but later notes show over it rather than wait unseen.
            bar.yields = true;
            QPointer<ui::SnackBarMessenger> weak = messenger;
            bar.action = ui::SnackBarAction{QStringLiteral("DISMISS"), [weak] {
                                                if (weak) weak->hideCurrent(ui::SnackBarClosedReason::dismiss);
                                            }};
            _refusalShowing = true;
            bar.onClosed = [life, this](ui::SnackBarClosedReason) {
                if (life.alive()) _refusalShowing = false;
            };
            messenger->show(bar);
        }
        _lastPassRefused = true;
        _loop->setWhat(_refusedAs(entries));
        co_return SaveLoop::PassResult::refused;
    }
    _lastPassRefused = false;

    const QString selected = _selectedChannelId.value_or(QString());
    // Taken before the first wait: a pass setup's going meets still writes what was edited.
    const QList<models::LayoutItemSet> sets = rebuildAllSets();
    // And the shared buttons to copy onto the other boards, should setup go before that.
    QList<models::LayoutItem> changedShared;
    std::optional<QList<services::ChannelBoard>> others;
    if (_sharedKnownFor == board.layoutId()) {
        changedShared = changedSharedButtons(_mainSets, _sharedIds, _syncBase);
        others = _otherLayouts;
    }
    _step(QStringLiteral("reading the channels"));
    const QList<models::ChannelItem> channels = co_await service->layouts().channelItems();
    if (!service) {
        qCInfo(lcSetupBoard) << "the session went while the channels were read: the board is not written.";
        co_return SaveLoop::PassResult::failed;
    }
    if (channels.isEmpty()) {
        // Without the list nobody can tell whether another channel carries this
        // board; writing in place could change that channel's buttons by surprise.
        qCDebug(lcSetupBoard) << "fork: channelItems unavailable, not writing.";
        co_return SaveLoop::PassResult::failed;
    }
    const auto [shared, carried] = carriersOf(channels, board.layoutId(), selected);
    // Another device gave this channel another board (a fork of our own whose
    // assignment failed excepted): writing now would go to a board it no longer shows.
    if (!selected.isEmpty() && !carried && service->layouts().layoutOverride(selected) != board.layoutId()) {
        if (!life.alive()) co_return SaveLoop::PassResult::failed;
        _carrierLost = true;
        _loop->setWhat(QStringLiteral("Buttons of ") + selectedChannelName() +
                       QStringLiteral(": the channel shows another board now"));
        co_return SaveLoop::PassResult::refused;
    }

    bool ok = false;
    if (!shared) {
        if (life.alive()) _step(QStringLiteral("writing the board"));
        ok = co_await service->layouts().replaceLayoutItemSets(action, board.layoutId(), sets);
        if (!service) {
            qCInfo(lcSetupBoard) << "the session went while the board was written: nothing more is written.";
            co_return ok ? SaveLoop::PassResult::written : SaveLoop::PassResult::failed;
        }
        // A fork whose assignment failed: this device shows the new board, the
        // channel does not carry it yet. Each pass tries again until it lands.
        if (!selected.isEmpty() && !carried && service->layouts().layoutOverride(selected) == board.layoutId()) {
            const bool assigned = co_await service->layouts().assignLayoutToChannel(action, selected, board.layoutId());
            if (!service) {
                qCInfo(lcSetupBoard) << "the session went while the board was given to its channel.";
                co_return SaveLoop::PassResult::failed;
            }
            if (assigned) service->layouts().invalidateChannelCache();
            ok = ok && assigned;
        }
    } else {
        // A fork draws its ids from what setup holds: without setup the copy makes it.
        if (!life.alive()) co_return SaveLoop::PassResult::cutShort;
        // The ids shared with other boards must be known before new ones are drawn.
        _step(QStringLiteral("forking the board the channels share"));
        co_await otherLayouts();
        if (!life.alive()) co_return SaveLoop::PassResult::cutShort;
        if (_sharedKnownFor != board.layoutId()) {
            qCDebug(lcSetupBoard) << "fork: the other boards could not all be read, not forking.";
            co_return SaveLoop::PassResult::failed;
        }
        QList<models::LayoutItemSet> forked;
        ok = co_await _fork(action, forked, board);
        // Setup gone with the fork not whole: the copy taken as it went finishes it.
        if (!life.alive() && !ok) co_return SaveLoop::PassResult::cutShort;
    }
    // Setup gone: the board is written; its shared buttons go on to the other boards from the copy.
    if (!life.alive()) {
        if (ok) co_await copySharedButtons(service, action, changedShared, others);
        co_return ok ? SaveLoop::PassResult::written : SaveLoop::PassResult::failed;
    }
    if (ok) {
        _step(QStringLiteral("copying shared buttons to the other channels' boards"));
        co_await _syncShared(action);
        if (!life.alive()) co_return SaveLoop::PassResult::written;
    }
    co_return ok ? SaveLoop::PassResult::written : SaveLoop::PassResult::failed;
}

SaveLoop::Pass BoardEditor::_copyPass() {
    // The rule holds without the screen: new duplicates are refused, nothing is sent.
    if (const QStringList entries = duplicateEntries(_mainSets); !entries.isEmpty()) {
        _loop->nameCopy(_refusedAs(entries));
        return [](services::ActionPass) {
            return []() -> QCoro::Task<SaveLoop::PassResult> { co_return SaveLoop::PassResult::refused; }();
        };
    }
    BoardCopy copy;
    if (_mainLayout) copy.board = *_mainLayout;
    copy.sets = rebuildAllSets();
    copy.selected = _selectedChannelId.value_or(QString());
    copy.selectedName = selectedChannelName();
    copy.forks = _forks;
    if (_mainLayout && _sharedKnownFor == _mainLayout->layoutId()) {
        copy.sharedIds = _sharedIds;
        copy.changedShared = changedSharedButtons(_mainSets, _sharedIds, _syncBase);
        copy.others = _otherLayouts;
    }
    return [service = QPointer<services::SignalRPageService>(&_context.pageService()),
            copy](services::ActionPass action) { return writeBoardCopy(service, std::move(action), copy); };
}

QCoro::Task<bool> BoardEditor::_fork(services::ActionPass action, QList<models::LayoutItemSet>& sets,
                                     const models::Layout& board) {
    const platform::LifeWatch life = _life.watch();
    const QPointer<services::SignalRPageService> service = &_context.pageService();
    // A dialog opened before the fork finds its button by the new id.
    for (EditSet& set : _mainSets) _forkedIds.insert(renewUnsharedIds(set.items, _sharedIds));
    sets = rebuildAllSets();
    const QString selected = _selectedChannelId.value_or(QString());
    const QString id = services::newGuid();
    const QString name = selectedChannelName() + QStringLiteral(" Main");
    // Made to its end also when setup goes meanwhile: the copy written then follows it.
    BoardFork fork{board.layoutId(), id, name, selected, sets};
    const bool ok = co_await forkBoard(service, std::move(action), std::move(fork), _forks);
    if (!life.alive()) co_return ok;
    if (_forks->value(board.layoutId()) == id)
        _mainLayout = models::Layout(id, board.accountId(), name, false, board.horizontalControlButtons(), sets);
    emit changed();
    co_return ok;
}

QCoro::Task<void> BoardEditor::_syncShared(services::ActionPass action) {
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger = _context.messenger();
    const QList<models::LayoutItem> changedHere = changedSharedButtons(_mainSets, _sharedIds, _syncBase);
    if (changedHere.isEmpty()) co_return;
    QSet<QString> ids;
    for (const auto& item : changedHere) ids.insert(*item.buttonId());
    const QList<models::LayoutItemSet> edited = sharedEditSets(changedHere);
    const QList<services::ChannelBoard> others = co_await otherLayouts();
    if (!life.alive()) co_return;
    const QStringList holding = services::layoutsHolding(others, ids);
    QCoro::Task<services::SharedSyncResult> syncing =
        services::syncSharedButtons(services::boardOpsOf(_context.pageService(), std::move(action)), edited, holding);
    services::SharedSyncResult result = co_await std::move(syncing);
    if (!life.alive()) co_return;
    // Boards that could not be read were not synced either.
    result.ok = result.ok && _mainLayout && _sharedKnownFor == _mainLayout->layoutId();
    // A failed sync is tried again by the next save.
    if (result.ok)
        for (const auto& item : std::as_const(changedHere)) _syncBase.insert(*item.buttonId(), item);
    startSetupTask(_loadOtherLayouts(true), QStringLiteral("Other boards"));
    if (result.ok && result.conflicts.isEmpty()) co_return;
    const QString text = !result.conflicts.isEmpty()
                             ? QStringLiteral("Saved here, but not on the other channels for ") +
                                   result.conflicts.join(QStringLiteral(", ")) +
                                   QStringLiteral(": that column already has a button with that name.")
                             : QStringLiteral(
                                   "Saved here, but a shared button could not be updated on every channel. Check your "
                                   "connection; the next change to it tries again.");
    SetupContext::noteOn(messenger, text, kBoardSyncFailedNote, true);
}

QString BoardEditor::_refusedAs(const QStringList& entries) const {
    return QStringLiteral("Buttons of ") + selectedChannelName() + QStringLiteral(": ") +
           entries.join(QStringLiteral(", ")) +
           (entries.size() == 1 ? QStringLiteral(" is a duplicate") : QStringLiteral(" are duplicates"));
}

void BoardEditor::_step(const QString& step) {
    _loop->setWhat(QStringLiteral("Buttons of ") + selectedChannelName() + QStringLiteral(": ") + step);
}

void BoardEditor::noteShared(const QString& id, const models::LayoutItem& landed, const QStringList& channels) {
    _syncBase.insert(id, landed);
    QStringList names = _sharedIds.value(id);
    for (const QString& name : channels)
        if (!names.contains(name)) names << name;
    _sharedIds.insert(id, names);
}

}  // namespace corvane::screens::setup
