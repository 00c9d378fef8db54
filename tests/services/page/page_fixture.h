/*
 * Gives each test a running in-process backend and a page service already signed in to its test
 * office, and records what leaves the service on either path. SetUp clears the recordings, starts
 * the backend, hooks the coordinator's peer sends and then moves the coordinator into the service,
 * whose session gets its channel ids before the token is adopted. Posts end up in the backend's
 * request log and peer sends in the lists here, each with the command count of that moment, so a
 * test can tell which path came first. TearDown waits until the service has been disposed.
 */
#pragma once

// A page service on the test office of the local backend (127.0.0.1, in-process),
// with its peer hooks and its waits between posts recorded.

#include "backend/backend_test_support.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/page/page_service.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace corvane::testing {

using backend::testing::TestOffice;

// 2026-12-14T10:00:00.123456Z: microseconds set, so the envelope writes them.
inline platform::NetTime::TimePoint fixedNetNow() {
    // The count is in microseconds: 1797242400 whole seconds followed by 123456 microseconds. The
    // history tests stamp their pages from 09:00 on the same day, an hour before this instant.
    return platform::NetTime::TimePoint(std::chrono::microseconds(1797242400123456LL));
}

struct PageFixture : ::testing::Test {
    // Members are destroyed in reverse order of declaration, so the service goes before the
    // preferences and the backend it was built with. Keep this order when adding members.
    std::unique_ptr<backend::LocalBackend> backend;
    platform::MemoryPreferenceStore prefs;
    std::unique_ptr<services::SignalRPageService> service;
    QString token;

    // What reached the peer hooks, with the number of commands the backend had seen then.
    QList<models::NotifySignalBroadcasted> peerPages;
    QList<models::NotifySignalAcknowledged> peerAcks;
    // Pages and acknowledgements both append here, in the order they were sent, so an index
    // matches `peerPages` only as long as no acknowledgement has gone out.
    QList<qsizetype> commandsSeenAtPeerSend;
    // The waits asked for between posts, and a clock they advance.
    QList<std::chrono::milliseconds> waits;
    std::chrono::milliseconds fakeClock{0};
    // The fake clock at each command the backend received.
    QList<std::chrono::milliseconds> commandTimes;

    void SetUp() override {
        peerPages.clear();
        peerAcks.clear();
        commandsSeenAtPeerSend.clear();
        waits.clear();
        commandTimes.clear();
        fakeClock = std::chrono::milliseconds(0);
        // An earlier service must be gone before the assignment below replaces the backend it
        // talks to.
        service.reset();
        backend = backend::testing::startBackend();
        // `bodyOf` and the marker search in `failQueryAfterWrite` read the recorded bodies.
        backend->setRecordBodies(true);
        // A failure here ends SetUp and skips the test body, but TearDown still runs, which is why
        // it checks `service` first.
        ASSERT_TRUE(backend);
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        QObject::connect(backend.get(), &backend::LocalBackend::requestRecorded, backend.get(),
                         [this](const backend::RecordedRequest& r) {
                             // Posts are stamped with the fake clock, so the gaps between entries
                             // are the waits asked for: a post at 0, a wait of 200 ms and another
                             // post give the entries 0 and 200.
                             if (r.path == u"/command") commandTimes << fakeClock;
                         });
        // The hooks are set before the coordinator is moved into the service, because this pointer
        // is empty after the move.
        auto coordinator = std::make_unique<services::DeliveryCoordinator>();
        coordinator->onSendToPeers = [this](const models::NotifySignalBroadcasted& page) {
            peerPages << page;
            // A value of 0 means the peers got the page before the backend had seen any command.
            commandsSeenAtPeerSend << commandCount();
        };
        coordinator->onSendAckToPeers = [this](const models::NotifySignalAcknowledged& ack) {
            peerAcks << ack;
            commandsSeenAtPeerSend << commandCount();
        };
        services::PageServiceEnvironment env;
        env.apiBase = QUrl(backend->baseUrl());
        env.netTime = std::make_shared<platform::NetTime>(&fixedNetNow);
        service = std::make_unique<services::SignalRPageService>(std::move(coordinator),
                                                                 std::make_unique<services::Session>(), prefs, env);
        // This lambda only returns the task and is no coroutine itself, so its capture is not
        // needed after the call.
        service->waits().delay = [this](std::chrono::milliseconds wait) { return fakeWait(this, wait); };
        services::Session& session = service->session();
        session.applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA, TestOffice::masterA);
        session.accountId = QString::fromLatin1(TestOffice::accountA);
        service->adoptPreparedSession(token, QStringLiteral("dev-1"), QStringLiteral("Front PC"));
    }

    void TearDown() override {
        if (service) corvane::testing::awaitTask(service->dispose());
    }

    // A static function with `self` as a parameter, because a coroutine copies its parameters into
    // its frame, while the captures of a lambda coroutine stay in the lambda object and can be
    // gone when it resumes.
    static QCoro::Task<void> fakeWait(PageFixture* self, std::chrono::milliseconds wait) {
        self->waits << wait;
        self->fakeClock += wait;
        co_return;
    }

    // Without a backend the answer is -1, which cannot be mistaken for a count of no commands.
    qsizetype commandCount() const { return backend ? backend->requestsTo(QStringLiteral("/command")).size() : -1; }
    QList<backend::RecordedRequest> commands(const QString& name = {}) const {
        QList<backend::RecordedRequest> out;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (name.isEmpty() || r.messageName() == name) out << r;
        return out;
    }
    // A body that does not parse gives a default `Json` value and not an exception.
    static models::Json bodyOf(const backend::RecordedRequest& r) {
        return models::parseJson(std::string_view(r.body.constData(), static_cast<size_t>(r.body.size())))
            .value_or(models::Json());
    }
    static QStringList keysOf(const models::Json& object) {
        QStringList keys;
        for (auto it = object.begin(); it != object.end(); ++it) keys << QString::fromStdString(it.key());
        return keys;
    }
    // The part after `#` is the message name, so the 500 is tied to one kind of command and not to
    // the whole `/command` path.
    void failCommand(const char* name, int times = -1, QByteArray body = {}) {
        backend->setRouteRule(QStringLiteral("/command#") + QLatin1String(name),
                              backend::RouteRule::forceStatus(500, times, std::move(body)));
    }
    // A failure in the middle of a run: once a board write whose body holds
    // `marker` reached the backend, the next `query` answers 500 (once).
    void failQueryAfterWrite(const QByteArray& marker, const char* query = "QueryLayouts") {
        // The flag is shared because the connected lambda outlives this call. It turns true at the
        // first matching write, so later writes with the same marker do not set the rule again.
        auto armed = std::make_shared<bool>(false);
        const QString route = QStringLiteral("/query#") + QLatin1String(query);
        QObject::connect(backend.get(), &backend::LocalBackend::requestRecorded, backend.get(),
                         [this, marker, route, armed](const backend::RecordedRequest& r) {
                             if (*armed || r.path != u"/command" || r.messageName() != u"ReplaceLayoutItemSets" ||
                                 !r.body.contains(marker))
                                 return;
                             *armed = true;
                             backend->setRouteRule(route, backend::RouteRule::forceStatus(500, 1));
                         });
    }
};

}  // namespace corvane::testing
