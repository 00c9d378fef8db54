#pragma once

// Loads the account's channel names after the hub named the connection and
// whenever a channel changed elsewhere: up to four channel-list requests, 2, 5
// and 15 s apart. A generation counter lets only the newest load apply; a forced
// load supersedes one in progress; dispose ends a load waiting between attempts.

#include "models/signals/channel_item.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace corvane::services {

// The names of a channel list and the ids of its active channels.
struct ChannelNames {
    QMap<QString, QString> names;  // every channel with an id, active or not
    QSet<QString> live;            // active channels with an id

    static ChannelNames of(const QList<models::ChannelItem>& channels);
    // "Loaded <names> channel names (<live> live)."
    QString line() const;
};

class ChannelNameLoader final : public QObject {
    Q_OBJECT
public:
    static constexpr int kAttempts = 4;
    static constexpr std::array<std::chrono::milliseconds, 3> kWaits{std::chrono::seconds(2), std::chrono::seconds(5),
                                                                     std::chrono::seconds(15)};

    // The channel list (empty when it could not be had).
    using Fetch = std::function<QCoro::Task<QList<models::ChannelItem>>()>;
    // Whether a token and an account are known, so a load may start.
    using Ready = std::function<bool()>;
    using Invalidate = std::function<void()>;
    // The wait after attempt `n` (0 on); replaceable.
    using RetryDelay = std::function<QCoro::Task<void>(int attempt)>;

    ChannelNameLoader(Fetch fetch, Ready ready, Invalidate invalidate, QObject* parent = nullptr);
    ~ChannelNameLoader() override;

    void setRetryDelay(RetryDelay delay) { _retryDelay = std::move(delay); }

    // Unforced: only when no load succeeded or runs. Forced: always, superseding one in progress.
    QCoro::Task<void> load(bool force = false);
    // Supersedes any load and wakes one that waits between attempts.
    void dispose();

    bool namesLoaded() const { return _namesLoaded; }
    bool namesLoading() const { return _namesLoading; }
    int generation() const { return _generation; }

signals:
    // A non-empty list arrived for the newest load.
    void loaded(const corvane::services::ChannelNames& names);
    void retryWaitEnded();

private:
    QCoro::Task<void> _defaultDelay(int attempt);

    Fetch _fetch;
    Ready _ready;
    Invalidate _invalidate;
    RetryDelay _retryDelay;
    bool _namesLoaded = false;
    bool _namesLoading = false;
    int _generation = 0;
    QTimer _retryTimer;
    platform::LifeToken _life;
};

}  // namespace corvane::services
