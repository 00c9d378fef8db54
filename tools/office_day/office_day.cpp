/*
 * Plays a simulated office day in one process: a harness runs the sessions, the hub and the
 * backend, while pages are sent, answered and disturbed by scheduled faults. run starts the
 * office, lets play interleave sends with the beginnings and ends of faults, waits for quiet,
 * closes the books and turns them into an exit code. Hooks on each session report to the ledger
 * what was sent and what arrived. Where a page must arrive is fixed when it is sent, from flags
 * that the faults keep in step with the connections, so those flags have to change at the right
 * moment around each cut.
 */
#include "office_day.h"

#include "day_memory.h"
#include "models/people/presence.h"
#include "models/rooms/room_signals.h"
#include "platform/unawaited_task.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/hub/hub_connection_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/history_seeding.h"
#include "services/page/page_service.h"
#include "support/test_pass.h"

#include <QTest>
#include <QTimer>

namespace corvane::officeday {

namespace {

using testing::OfficeSession;
using testing::SampleOffice;

// How long the day waits for quiet between faults, and for the paths to come back.
constexpr int kQuietMs = 15000;
constexpr int kReconnectMs = 20000;
// A re-seed comes at most this long after a reconnect: the cooldown of the last seed, its jitter, slack.
constexpr int kReseedWaitMs = int(std::chrono::milliseconds(services::HubConnectionService::kReseedCooldown).count()) +
                              services::HubConnectionService::kReseedJitterMaxMs + 5000;
// Pages in flight at once outside bursts: a sender waits for its post as the send button does.
constexpr int kMaxInFlight = 64;
// What the history seed reads per channel: a computer that was away catches up on the pages
// among the last that many of each channel it follows (room states and presence count too).
constexpr int kSeedPerChannel = services::HistorySeeding::kSeedCount;

const QStringList kStaff = {QStringLiteral("Dr. Lee"), QStringLiteral("Anna"), QStringLiteral("Ben"),
                            QStringLiteral("Hygienist")};
const QStringList kAsks = {QStringLiteral("Needed"), QStringLiteral("Patient ready"), QStringLiteral("Phone call"),
                           QStringLiteral("X-ray")};
const QStringList kRooms = {QStringLiteral("Room 1"), QStringLiteral("Room 2"), QStringLiteral("Room 3"),
                            QStringLiteral("Lab")};
const QStringList kStates = {QStringLiteral("waiting"), QStringLiteral("ready"), QStringLiteral("turning"),
                             QStringLiteral("inUse")};

template <typename T>
const T& pick(QRandomGenerator& random, const QList<T>& list) {
    return list.at(int(random.bounded(quint32(list.size()))));
}

}  // namespace

// The generator takes its seed from the member, since the argument has been moved from by then;
// _plan must therefore be declared ahead of _random.
OfficeDay::OfficeDay(DayPlan plan) : _plan(std::move(plan)), _random(_plan.seed) {}

OfficeDay::~OfficeDay() = default;

int OfficeDay::indexOf(const OfficeSession& s) const {
    for (int i = 0; i < _office->size(); ++i)
        if (&_office->session(i) == &s) return i;
    return -1;
}

// Builds the ledger and the computers' flags before the office opens, because the opened hook
// already writes to the ledger's books.
bool OfficeDay::start() {
    const int n = _plan.computers;
    _ledger = std::make_unique<DayLedger>(n, kSeedPerChannel);
    _computers.resize(std::size_t(n));
    _office = std::make_unique<testing::OfficeHarness>(testing::OfficeHarness::sampleComputers(n),
                                                       [this](const QString& why) { _setupErrors << why; });
    // Every computer listens to the front desk (room states travel there) and to some of the others.
    QList<QStringList> selections;
    for (int i = 0; i < n; ++i) {
        QStringList chosen{SampleOffice::master};
        for (const QString& c : {SampleOffice::everyone, SampleOffice::hygiene, SampleOffice::doctors})
            if (_random.bounded(2u) == 1) chosen << c;
        selections << chosen;
    }
    testing::OfficeHarness::Options options;
    options.seedHistory = true;
    options.statePath = _dir.filePath(QStringLiteral("office-state.json"));
    // Shared by the two hooks, which are also used when a session is reopened long after this
    // function has returned.
    auto heapAtOpen = std::make_shared<std::vector<qint64>>(std::size_t(n), 0);
    options.opening = [this, heapAtOpen](OfficeSession& s) { (*heapAtOpen)[std::size_t(indexOf(s))] = heapInUse(); };
    options.opened = [this, heapAtOpen, selections](OfficeSession& s) {
        const int i = indexOf(s);
        ComputerBook& book = _ledger->book(i);
        book.address = s.address;
        // The first opening chooses the channels; a reopened session reads them from its stores.
        if (book.memoryStart < 0) {
            QCoro::waitFor(s.service->selectChannels(corvane::testing::testPass(), selections.at(i)));
            // The difference spans the opening and the choice of channels; the memoryStart test
            // above keeps a reopening from overwriting it.
            book.memoryStart = heapInUse() - (*heapAtOpen)[std::size_t(i)];
        }
        observe(s, i);
    };
    return _office->start(options);
}

// Wires one session to the ledger. It runs on each opening, as a reopened session needs its hooks
// again, and the duplicate check switched off again when the plan asks for that.
void OfficeDay::observe(OfficeSession& s, int index) {
    s.keepArrivals = false;
    if (_plan.duplicateCheckOff) s.service->coordinator().setDuplicateCheckForTesting(false);
    // Has to run within the send call itself: it reads _nextKind, which the sender clears straight
    // after the call, and leaves _lastSentId for the caller to pick up.
    s.onSent = [this, index](OfficeSession&, const models::NotifySignalBroadcasted& p) {
        SentPage page;
        page.id = p.signalId();
        page.sender = index;
        page.channel = p.channels().value(0);
        page.text = p.message();
        const bool emergency = page.channel == SampleOffice::emergency;
        page.alerting = !models::isStatusSignal(p) || models::isAlertingStatusSignal(p);
        // With no kind announced the app sent the page by itself, and then the channel decides
        // between an emergency and an own page.
        page.kind = _nextKind.value_or(emergency ? PageKind::emergency : PageKind::own);
        page.sentNs = nowNs();
        // Fixed now, from the paths open at this moment; a later cut or repair does not change
        // what this page owes.
        page.due = dueFor(index, page.channel, emergency);
        // Neither an answer's post (not told apart from its acknowledgement's) nor an app's own
        // is followed here: taken as posted.
        page.posted = page.kind == PageKind::reply || page.kind == PageKind::own;
        _lastSentId = page.id;
        _ledger->sent(std::move(page));
    };
    s.onOffered = [this, index](OfficeSession&, const QString& id, testing::ArrivalPath path, bool accepted) {
        _ledger->offered(index, id, path, accepted, nowNs());
    };
    s.onAlerted = [this, index](OfficeSession&, const models::NotifySignalBroadcasted& p) {
        _ledger->alerted(index, p.signalId());
        react(index, p);
    };
    s.onRoomState = [this, index](OfficeSession&, const models::NotifySignalBroadcasted& p) {
        _ledger->roomState(index, p.signalId());
    };
    s.onAck = [this, index](OfficeSession&, const models::NotifySignalAcknowledged& a) {
        _ledger->ackArrived(index, a.signalId());
    };
}

bool OfficeDay::lanOpen(int a, int b) const {
    const Computer& ca = _computers[std::size_t(a)];
    const Computer& cb = _computers[std::size_t(b)];
    return !ca.away && !cb.away && !ca.lanCut && !cb.lanCut;
}

// The hub path also runs through the backend, so an outage of either closes it for all computers.
bool OfficeDay::hubOpen(int c) const {
    const Computer& computer = _computers[std::size_t(c)];
    return !_hubDown && !_backendDown && !computer.away && !computer.hubCut;
}

// Lists where a page sent now must arrive: at open computers other than the sender that follow its
// channel, or at all of them for an emergency, if one path is open. While the hub is down, a
// computer cut from the local network is due nothing.
std::vector<bool> OfficeDay::dueFor(int sender, const QString& channel, bool emergency) const {
    std::vector<bool> due(_computers.size(), false);
    for (int c = 0; c < int(_computers.size()); ++c) {
        if (c == sender || _computers[std::size_t(c)].away) continue;
        OfficeSession& s = _office->session(c);
        if (!s.service) continue;
        if (!emergency && !s.service->session().selectionSet().contains(channel)) continue;
        // The page reaches the backend only when its sender does.
        const bool byHub = hubOpen(c) && hubOpen(sender);
        due[std::size_t(c)] = lanOpen(sender, c) || byHub;
    }
    return due;
}

int OfficeDay::openComputers() const {
    int n = 0;
    for (const Computer& c : _computers) n += c.away ? 0 : 1;
    return n;
}

// Draws until it finds a computer with a path. Computer 0 is the fallback because no fault takes
// it: computerFor's targets are 1 or higher.
int OfficeDay::pickSender() {
    // A computer cut from everything or closed sends nothing.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int c = int(_random.bounded(quint32(_computers.size())));
        const Computer& computer = _computers[std::size_t(c)];
        if (!computer.away && !(computer.hubCut && computer.lanCut)) return c;
    }
    return 0;
}

// Counts a send as in flight until it ends. The exception is swallowed so that the count still
// comes down, since quiesce and run wait for it to reach zero; such a page stays not posted in the
// books.
QCoro::Task<void> OfficeDay::track(QCoro::Task<services::PageSendResult> sending) {
    ++_inFlight;
    try {
        const services::PageSendResult result = co_await std::move(sending);
        _ledger->posted(result.signalId, result.posted);
    } catch (...) {
    }
    --_inFlight;
}

// For sends that answer only yes or no. The id is taken by value, as _lastSentId may have changed
// by the time the post is answered.
QCoro::Task<void> OfficeDay::trackFlag(QCoro::Task<bool> sending, QString id) {
    ++_inFlight;
    try {
        const bool posted = co_await std::move(sending);
        _ledger->posted(id, posted);
    } catch (...) {
    }
    --_inFlight;
}

QCoro::Task<void> OfficeDay::trackVoid(QCoro::Task<void> sending) {
    ++_inFlight;
    try {
        co_await std::move(sending);
    } catch (...) {
    }
    --_inFlight;
}

// Starts one send and returns without waiting for its post. Each branch announces its kind in
// _nextKind before it calls the service, because the sent hook reads it during that call.
void OfficeDay::sendOne(bool inBurst) {
    const int sender = pickSender();
    OfficeSession& s = _office->session(sender);
    services::SignalRPageService* service = s.service;
    const QStringList channels = service->session().selectedChannels();
    // Outside a burst, 100 rolls give on average 50 button pages, 20 composed, 1 emergency, 17
    // room states and 12 presence pages. A burst sends buttons only, yet still takes the draw.
    const quint32 roll = _random.bounded(100u);
    ++_sentSlots;
    // The mix of an office: mostly buttons, some typed, room states and moves, rarely an emergency.
    if (roll < 50 || inBurst) {
        services::PageRequest request;
        request.values = {pick(_random, kStaff), pick(_random, kAsks), pick(_random, kRooms)};
        request.message = request.values.join(QStringLiteral(" "));
        request.channelIdOverride = pick(_random, channels);
        _nextKind = PageKind::button;
        platform::startUnawaited(track(service->sendPage(request)), QStringLiteral("office day: send"));
    } else if (roll < 70) {
        services::PageRequest request;
        request.values = {pick(_random, kStaff)};
        request.message = QStringLiteral("Please come to %1 #%2").arg(pick(_random, kRooms)).arg(_sentSlots);
        request.channelIdOverride = pick(_random, channels);
        _nextKind = PageKind::composed;
        platform::startUnawaited(track(service->sendPage(request)), QStringLiteral("office day: send"));
    } else if (roll < 71) {
        _nextKind = PageKind::emergency;
        platform::startUnawaited(track(service->sendEmergency(QStringLiteral("Help in %1").arg(pick(_random, kRooms)))),
                                 QStringLiteral("office day: send"));
    } else if (roll < 88) {
        const QString state = pick(_random, kStates);
        const bool alerts = _random.bounded(5u) == 0;
        _nextKind = PageKind::roomState;
        // Started in a statement of its own: the sent hook sets _lastSentId during this call, and
        // within one expression the id might be read before that.
        QCoro::Task<bool> sending =
            service->broadcastRoomState(std::nullopt, pick(_random, kRooms), state, state, alerts);
        platform::startUnawaited(trackFlag(std::move(sending), _lastSentId), QStringLiteral("office day: send"));
    } else {
        const models::Timestamp now = service->netNow();
        const int number = _presenceNumber++;
        const models::Presence presence({.kind = models::PresenceKind::patient,
                                         .n = number,
                                         .name = QStringLiteral("Patient %1").arg(number),
                                         .room = pick(_random, kRooms),
                                         .since = now,
                                         .movedAt = now});
        _nextKind = PageKind::presence;
        QCoro::Task<bool> sending = service->broadcastPresence(std::nullopt, presence);
        platform::startUnawaited(trackFlag(std::move(sending), _lastSentId), QStringLiteral("office day: send"));
    }
    // Cleared at once, or pages the apps send by themselves would be booked under this kind.
    _nextKind.reset();
}

// Plays the user who met an alert: decides at once and acts after a delay. Pages missing from the
// books and a sender's own are passed over.
void OfficeDay::react(int computer, const models::NotifySignalBroadcasted& page) {
    const SentPage* sent = _ledger->page(page.signalId());
    if (!_playing || !sent || sent->sender == computer) return;
    const bool emergency = sent->kind == PageKind::emergency;
    // One roll decides both: for an ordinary page 0 to 19 acknowledges, 20 to 25 answers and the
    // rest does nothing; for an emergency 0 to 79 acknowledges.
    const quint32 roll = _random.bounded(100u);
    // Most pages are let run out; some are acknowledged, a few answered; an emergency nearly always.
    const bool acknowledge = emergency ? roll < 80 : roll < 20;
    const bool reply = !emergency && roll >= 20 && roll < 26;
    if (!acknowledge && !reply) return;
    const int delayMs = 20 + int(_random.bounded(400u));
    // The desk is both the timer's context and a guarded pointer: if it is destroyed first, the
    // timer does not fire into a dead object.
    QPointer<services::ArrivalsDesk> incoming = _office->session(computer).incoming;
    QTimer::singleShot(delayMs, incoming.data(), [this, computer, incoming, page, reply] {
        if (!_playing || !incoming || !incoming->mounted()) return;
        // Worked out when the user acts, not when the alert came, as a fault may have changed the
        // paths in between.
        std::vector<bool> due(_computers.size(), false);
        for (int c = 0; c < int(_computers.size()); ++c) {
            // Where the page arrived (or its sender), and a path from here is open.
            const bool hadIt = _ledger->alertsAt(c, page.signalId()) > 0 || _ledger->page(page.signalId())->sender == c;
            due[std::size_t(c)] = hadIt && (lanOpen(computer, c) || (hubOpen(c) && hubOpen(computer)));
        }
        _ledger->ackSent(page.signalId(), computer, due);
        const auto& now = incoming->incoming();
        // The answer goes to whichever page the desk shows, so it is sent only while that is still
        // this page; otherwise the user acknowledges instead.
        if (reply && now && now->signalId() == page.signalId()) {
            const QStringList labels = incoming->replies().quickReplyLabels();
            const QString label = labels.isEmpty() ? QStringLiteral("On my way") : labels.first();
            _nextKind = PageKind::reply;
            platform::startUnawaited(trackVoid(incoming->replies().sendQuickReply(label)),
                                     QStringLiteral("office day: send"));
            _nextKind.reset();
            return;
        }
        platform::startUnawaited(trackVoid(incoming->acks().acknowledgeSignal(page)),
                                 QStringLiteral("office day: send"));
    });
}

// Waits until no send is under way and each due arrival has come. A timeout is not an error here:
// what is still absent shows up in the ledger's counts at the close.
void OfficeDay::quiesce(int timeoutMs) {
    testing::OfficeHarness::waitFor([this] { return _inFlight == 0 && _ledger->dueArrived(); }, timeoutMs);
    // The second copies of the last pages, and the answers under way, come in too.
    QTest::qWait(300);
}

void OfficeDay::settle() {
    // The apps send pages of their own in answer to others (a patient placed in the room a
    // page names), after the work a page starts, so one may leave after any quiet. The day
    // ends with a wait for quiet in which none was sent: every page in the books has come
    // where it was due, whatever the machine's speed.
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        const int sent = _ledger->pagesSent();
        quiesce(2 * kQuietMs);
        if (_ledger->pagesSent() == sent) return;
    }
    _setupErrors << QStringLiteral("the office never fell quiet: its apps kept sending pages of their own");
}

bool OfficeDay::waitForHub(int expected) {
    return testing::OfficeHarness::waitFor([&] { return _office->hubConnections() >= expected; }, kReconnectMs);
}

// Ids of a channel's pages in the backend's own state, newest first; empty while the backend is
// down or the account is unknown.
QStringList OfficeDay::backendPagesOf(const QString& channel) const {
    QStringList ids;
    if (_backendDown) return ids;
    const backend::Account* account = _office->backend().state().account(SampleOffice::account);
    if (!account) return ids;
    QList<const backend::Signal*> pages;
    for (const backend::Signal& b : account->pages)
        if (b.channels.contains(channel)) pages << &b;
    // Newest first, as the signal-list query orders them: by when the backend received them.
    std::stable_sort(pages.begin(), pages.end(),
                     [](const backend::Signal* a, const backend::Signal* b) { return a->receivedAt > b->receivedAt; });
    for (const backend::Signal* b : std::as_const(pages)) ids << b->id;
    return ids;
}

// Compares what a computer missed while away with what its store holds after the seed. Call it
// once the paths are back and the backend runs, with missedFrom still set by the fault that began
// the absence.
void OfficeDay::checkCatchUp(int computer, const QString& note) {
    Computer& c = _computers[std::size_t(computer)];
    OfficeSession& s = _office->session(computer);
    ComputerBook& book = _ledger->book(computer);
    const QSet<QString> followed = s.service->session().selectionSet();
    // What the seed can read: the last pages of each followed channel on the backend. Taken
    // after the seed, so pages the backend took since only push older ones out: they came live.
    QSet<QString> seedable;
    for (const QString& channel : followed)
        for (const QString& id : backendPagesOf(channel).mid(0, kSeedPerChannel)) seedable.insert(id);
    const CatchUpOwed owed = _ledger->catchUpOwed(computer, c.missedFrom, followed, SampleOffice::emergency, seedable);
    const QStringList& expected = owed.owed;
    auto held = [&s](const QString& id) {
        const auto recent = s.store->recent();
        return std::any_of(recent.begin(), recent.end(), [&](const auto& p) { return p.signalId() == id; });
    };
    c.missedFrom = -1;
    book.catchUpNote += note;
    book.catchUpBeyond += owed.beyond;
    // Returns at once when nothing is owed. After a timeout the counts below record how far the
    // seed came.
    testing::OfficeHarness::waitFor([&] { return std::all_of(expected.begin(), expected.end(), held); }, kReconnectMs);
    book.catchUpDue += int(expected.size());
    book.caughtUp += int(std::count_if(expected.begin(), expected.end(), held));
    for (const QString& id : expected)
        if (!held(id)) book.catchUpMissing << describeMissing(computer, id);
}

// Place 1 is the channel's newest page on the backend and 0 means the backend does not hold it,
// which tells such a page from one that the seed left out. The id must be in the books.
QString OfficeDay::describeMissing(int computer, const QString& id) const {
    const SentPage* p = _ledger->page(id);
    OfficeSession& s = _office->session(computer);
    const auto seeded = s.service->history().lastHistorySeedAt();
    return QStringLiteral("%1: place %2 on the backend; the store holds %3 of its channel; last seed at %4")
        .arg(pageLine(*p))
        .arg(backendPagesOf(p->channel).indexOf(id) + 1)
        .arg(s.store->signalsFor(p->channel).size())
        .arg(seeded ? seeded->toString(QStringLiteral("HH:mm:ss.zzz")) : QStringLiteral("never"));
}

namespace {

// Which computer each fault takes: apart from each other where the office is big enough.
int computerFor(FaultKind kind, int computers) {
    // Of ten computers the faults take indexes 9, 8 and 7; of two, all three take index 1. The
    // value -1 stands for a fault that concerns the whole office.
    switch (kind) {
        case FaultKind::lanCut: return computers - 1;
        case FaultKind::bothCut: return std::max(1, computers - 2);
        case FaultKind::sessionRestart: return std::max(1, computers - 3);
        default: return -1;
    }
}

}  // namespace

// Waits for quiet first, so that pages already due over a path arrive before it is closed. Then it
// takes the path down and sets the flags that dueFor and pickSender read.
void OfficeDay::beginFault(const Fault& fault) {
    quiesce(kQuietMs);
    const int target = computerFor(fault.kind, _plan.computers);
    _faultStartedNs.insert(int(fault.kind), nowNs());
    switch (fault.kind) {
        case FaultKind::hubOutage:
            _office->stopHub();
            testing::OfficeHarness::waitFor([this] { return _office->hubConnections() == 0; }, kReconnectMs);
            _hubDown = true;
            // Cuts the sessions in the harness but leaves the flags in _computers alone, so pages
            // are still due over the local network and their loss gets counted.
            if (_plan.lanDropsWhileHubDown)
                for (int c = 0; c < _office->size(); ++c) _office->session(c).lanCut = true;
            break;
        case FaultKind::backendRestart:
            _office->stopBackend();
            _backendDown = true;
            break;
        case FaultKind::lanCut:
            _computers[std::size_t(target)].lanCut = true;
            _office->cutFromLan(_office->session(target), true);
            break;
        case FaultKind::bothCut: {
            Computer& c = _computers[std::size_t(target)];
            OfficeSession& s = _office->session(target);
            // Remembered so that endFault can tell the seed after the reconnect from this one.
            c.seedAtCut = s.service->history().lastHistorySeedAt();
            const int before = _office->hubConnections();
            _office->cutFromHub(s, true);
            _office->cutFromLan(s, true);
            testing::OfficeHarness::waitFor([&] { return _office->hubConnections() < before; }, kReconnectMs);
            c.hubCut = c.lanCut = true;
            // An index into the ledger's order: pages from here on were sent during the absence.
            c.missedFrom = _ledger->pagesSent();
            break;
        }
        case FaultKind::sessionRestart: {
            Computer& c = _computers[std::size_t(target)];
            // Away before the close: pages sent while its services are being destroyed must not
            // reach into them.
            c.away = true;
            c.missedFrom = _ledger->pagesSent();
            _office->closeSession(_office->session(target));
            break;
        }
        case FaultKind::burst: break;
    }
}

// Waits for quiet while the fault still holds, so pages sent under it settle by the paths it left
// open, then restores the paths. The line for the report is written before the repair, so its
// times leave out the recovery.
void OfficeDay::endFault(const Fault& fault) {
    quiesce(kQuietMs);
    const int target = computerFor(fault.kind, _plan.computers);
    const qint64 started = _faultStartedNs.value(int(fault.kind));
    QString line = QStringLiteral("%1: %2 s, from %3 s to %4 s of the day")
                       .arg(faultName(fault.kind).leftJustified(16))
                       .arg(double(nowNs() - started) / 1e9, 0, 'f', 1)
                       .arg(double(started) / 1e9, 0, 'f', 1)
                       .arg(double(nowNs()) / 1e9, 0, 'f', 1);
    if (target >= 0) line += QStringLiteral(", computer ") + computerName(target);
    switch (fault.kind) {
        case FaultKind::hubOutage:
            _office->restartHub();
            // Goes back to each computer's own flag, as a local cut of its own may still be
            // running.
            if (_plan.lanDropsWhileHubDown)
                for (int c = 0; c < _office->size(); ++c)
                    _office->session(c).lanCut = _computers[std::size_t(c)].lanCut;
            _hubDown = false;
            waitForHub(openComputers());
            break;
        case FaultKind::backendRestart:
            if (!_office->startBackend()) _setupErrors << QStringLiteral("the backend did not start again");
            _backendDown = false;
            waitForHub(openComputers());
            break;
        case FaultKind::lanCut:
            _computers[std::size_t(target)].lanCut = false;
            _office->cutFromLan(_office->session(target), false);
            break;
        case FaultKind::bothCut: {
            Computer& c = _computers[std::size_t(target)];
            OfficeSession& s = _office->session(target);
            _office->cutFromHub(s, false);
            _office->cutFromLan(s, false);
            c.hubCut = c.lanCut = false;
            waitForHub(openComputers());
            // The reconnect seeds again: at once, or when the cooldown of the last seed ends.
            const std::optional<QDateTime> before = c.seedAtCut;
            // A new time on the last seed shows that the reconnect has seeded; without it the
            // check still runs, and the note says so.
            const bool reseeded = testing::OfficeHarness::waitFor(
                [&] {
                    return s.service->history().lastHistorySeedAt() &&
                           s.service->history().lastHistorySeedAt() != before;
                },
                kReseedWaitMs);
            checkCatchUp(target, reseeded ? QString() : QStringLiteral(" (no re-seed came)"));
            // Only after the check, so senders go through it without knowing their pages as
            // posted.
            holdAnswers(false);
            break;
        }
        case FaultKind::sessionRestart: {
            Computer& c = _computers[std::size_t(target)];
            // Reopened while still marked away: until its services exist, no page may be due here
            // or be sent from here.
            if (!_office->reopenSession(_office->session(target)))
                _setupErrors << QStringLiteral("the closed session did not open again");
            c.away = false;
            waitForHub(openComputers());
            checkCatchUp(target, QString());
            holdAnswers(false);
            break;
        }
        case FaultKind::burst: break;
    }
    _faultLines << line;
}

// Does nothing unless the plan asks for late answers, or while the backend is down. On release the
// rule is lifted before the parked answers go, so that later posts are not parked behind them.
void OfficeDay::holdAnswers(bool hold) {
    if (!_plan.lateAnswers || _backendDown) return;
    const QString route = QStringLiteral("/command#BroadcastSignal");
    _office->backend().setRouteRule(route, hold ? backend::RouteRule::parkAnswer() : backend::RouteRule());
    if (!hold) _office->backend().releaseParkedAnswers();
}

// Starts all its sends in one go, without a wait between them. The time printed is that of
// starting them, not of their arrival.
void OfficeDay::burst(int pages) {
    const qint64 started = nowNs();
    for (int i = 0; i < pages; ++i) sendOne(true);
    const double ms = double(nowNs() - started) / 1e6;
    _faultLines << QStringLiteral("%1: %2 pages sent within %3 ms at %4 s of the day")
                       .arg(faultName(FaultKind::burst).leftJustified(16))
                       .arg(pages)
                       .arg(ms, 0, 'f', 0)
                       .arg(double(started) / 1e9, 0, 'f', 1);
}

void OfficeDay::play() {
    // `at` counts pages sent, not time, so a slow machine meets the faults at the same pages.
    struct Event {
        int at;
        bool begin;
        Fault fault;
    };
    QList<Event> events;
    // Where the answers of page posts start to be held (see lateAnswers).
    QList<int> lateFrom;
    for (const Fault& f : std::as_const(_plan.faults)) {
        const int at = int(qint64(_plan.pages) * f.atPercent / 100);
        if (f.kind == FaultKind::burst) {
            events.append({at, true, f});
            continue;
        }
        // A restart of the backend is down for a moment; the others for their share of the day.
        const int length = f.kind == FaultKind::backendRestart ? std::max(1, _plan.pages / 100)
                                                               : std::max(1, int(qint64(_plan.pages) * f.length / 100));
        events.append({at, true, f});
        // An end beyond the day is moved to its last page; of 1000 pages, a fault at 95 percent
        // lasting 20 would end at 1150 and is ended at 1000.
        events.append({std::min(_plan.pages, at + length), false, f});
        const bool absence = f.kind == FaultKind::bothCut || f.kind == FaultKind::sessionRestart;
        // both-cut@48:10 in 5000 pages is away from 2400 to 2900, so answers are held from page
        // 2650.
        if (_plan.lateAnswers && absence) lateFrom.append(at + length / 2);
    }
    std::sort(lateFrom.begin(), lateFrom.end());
    // At one place, ends come before beginnings.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.at != b.at ? a.at < b.at : (!a.begin && b.begin); });
    const int intervalMs = std::max(1, 1000 / _plan.rate);
    int sent = 0;
    qsizetype next = 0;
    while (sent < _plan.pages) {
        bool burstNow = false;
        // Takes every event whose place has been reached; a burst moves the place forward, so
        // events it jumps over follow in the same pass.
        while (next < events.size() && events.at(next).at <= sent) {
            const Event& e = events.at(next++);
            if (e.fault.kind == FaultKind::burst) {
                const int pages = std::min(e.fault.length, _plan.pages - sent);
                burst(pages);
                sent += pages;
                burstNow = true;
            } else if (e.begin) {
                beginFault(e.fault);
            } else {
                endFault(e.fault);
            }
        }
        if (sent >= _plan.pages) break;
        if (!lateFrom.isEmpty() && lateFrom.first() <= sent) {
            lateFrom.removeFirst();
            holdAnswers(true);
        }
        if (!burstNow) {
            sendOne(false);
            ++sent;
        }
        // The event loop runs during this wait, so sends, arrivals and users' answers move on
        // here.
        QTest::qWait(intervalMs);
        // A sender waits for its post as the send button does; bounded like every wait here.
        if (_inFlight > kMaxInFlight)
            testing::OfficeHarness::waitFor([this] { return _inFlight <= kMaxInFlight / 2; }, kQuietMs);
    }
    // What remains are ends placed at the very last page; without them the office would go into
    // the final wait with a path still cut.
    while (next < events.size()) {
        const Event& e = events.at(next++);
        if (!e.begin && e.fault.kind != FaultKind::burst) endFault(e.fault);
    }
}

// Returns the exit code: 0 for a pass, 1 for a failed verdict, 2 when the office did not start or
// an error was noted.
int OfficeDay::run(QTextStream& out) {
    _clock.start();
    if (!_dir.isValid() || !start()) {
        out << "The office did not start: " << _setupErrors.join(QStringLiteral("; ")) << "\n";
        out.flush();
        return 2;
    }
    const double setupSeconds = double(nowNs()) / 1e9;
    _clock.restart();
    _playing = true;
    play();
    // Answers still waiting on their timers are dropped from now on, which lets settle reach
    // quiet.
    _playing = false;
    const double daySeconds = double(nowNs()) / 1e9;
    settle();
    // At once: a page sent from here on is not in the books.
    _ledger->close();
    // What each session holds at the end: the heap its closing gives back.
    for (int c = 0; c < _office->size(); ++c) {
        OfficeSession& s = _office->session(c);
        if (!_office->isOpen(s)) continue;
        // Closed one by one, so each difference belongs to a single session.
        const qint64 before = heapInUse();
        _office->closeSession(s);
        _ledger->book(c).memoryEnd = before - heapInUse();
    }
    // A send ends with its session; one still waiting now would be left behind at exit.
    if (!testing::OfficeHarness::waitFor([this] { return _inFlight == 0; }, kQuietMs))
        _setupErrors << QStringLiteral("%1 sends did not end with their sessions").arg(_inFlight);
    const QString header =
        QStringLiteral("Office day: %1 computers, %2 pages at %3 a second, seed %4; set-up %5 s, day %6 s%7")
            .arg(_plan.computers)
            .arg(_plan.pages)
            .arg(_plan.rate)
            .arg(_plan.seed)
            .arg(setupSeconds, 0, 'f', 1)
            .arg(daySeconds, 0, 'f', 1)
            .arg(_plan.duplicateCheckOff      ? QStringLiteral(" [duplicate check off]")
                 : _plan.lanDropsWhileHubDown ? QStringLiteral(" [local network drops while the hub is down]")
                 : _plan.lateAnswers          ? QStringLiteral(" [page posts answered late]")
                                              : QString());
    _ledger->print(out, header, _faultLines);
    if (!_setupErrors.isEmpty()) out << "Errors: " << _setupErrors.join(QStringLiteral("; ")) << "\n";
    const int code = verdict();
    out << "Verdict: " << (code == 0 ? "pass" : "FAIL");
    if (_plan.expect == Expect::duplicates) out << " (this run must find duplicates)";
    if (_plan.expect == Expect::losses) out << " (this run must find losses)";
    out << "\n";
    out.flush();
    return code;
}

// An error noted on the way outranks the counts. A clean run fails on a loss or a repeat; a run
// made to show one of these looks for that one alone and passes whatever the other count is.
int OfficeDay::verdict() const {
    if (!_setupErrors.isEmpty()) return 2;
    const bool lost = _ledger->lost() > 0;
    const bool repeated = _ledger->duplicates() > 0;
    switch (_plan.expect) {
        case Expect::clean: return lost || repeated ? 1 : 0;
        case Expect::duplicates: return repeated ? 0 : 1;
        case Expect::losses: return lost ? 0 : 1;
    }
    return 1;
}

}  // namespace corvane::officeday
