/*
 * Answers the recorder's reads from public fields that a test fills in, and passes on pages and
 * update notices through the hear methods. Each read counts itself before it fails or waits, so a
 * read that never delivers is counted too.
 */
#pragma once

// The page service as the room-state recorder sees it, with reads the test can
// hold, fail and count.

#include "services/rooms/room_state_source.h"

#include <QCoroSignal>

#include <stdexcept>

namespace corvane::testing {

class FakeRoomStateSource final : public services::RoomStateSource {
    Q_OBJECT

public:
    std::optional<models::Layout> layout;
    models::RoomStateConfig config;
    bool configFails = false;
    QList<models::StatusList> lists;
    bool listsFail = false;
    QList<models::NotifySignalBroadcasted> history;
    bool historyFails = false;
    bool holdLayout = false;
    models::Timestamp now = models::Timestamp::fromMSecs(1'000'000);

    int configReads = 0;
    int layoutReads = 0;
    int listReads = 0;
    int historyReads = 0;
    std::optional<QString> historyChannel;

    QCoro::Task<models::RoomStateConfig> roomStateConfig() override {
        ++configReads;
        // Thrown inside a coroutine, so it reaches the caller when the task is awaited and not at
        // the call.
        if (configFails) throw std::runtime_error("config unreadable");
        models::RoomStateConfig answer = config;
        co_return answer;
    }
    QCoro::Task<std::optional<models::Layout>> mainLayout() override {
        ++layoutReads;
        // The layout is copied only after the wait, so a held read returns what the field holds at
        // its release. The signal must be emitted while a read is waiting, since an earlier one is
        // not remembered.
        if (holdLayout) co_await qCoro(this, &FakeRoomStateSource::releaseLayout);
        std::optional<models::Layout> answer = layout;
        co_return answer;
    }
    QCoro::Task<QList<models::StatusList>> statusLists() override {
        ++listReads;
        if (listsFail) throw std::runtime_error("lists unreadable");
        QList<models::StatusList> answer = lists;
        co_return answer;
    }
    QCoro::Task<QList<models::NotifySignalBroadcasted>> roomStateHistory(std::optional<QString> channel) override {
        ++historyReads;
        // Noted before the failure check, so a test can see which channel was asked for even when
        // the read fails.
        historyChannel = channel;
        if (historyFails) throw std::runtime_error("history unreadable");
        QList<models::NotifySignalBroadcasted> answer = history;
        co_return answer;
    }
    models::Timestamp netNow() const override { return now; }

    // What the page service would pass on from the hub.
    void hear(const models::NotifySignalBroadcasted& page) { emit roomStates(page); }
    void hearChannelUpdates() { emit channelUpdates(); }
    void hearLayoutUpdates() { emit layoutUpdates(); }

signals:
    void releaseLayout();
};

}  // namespace corvane::testing
