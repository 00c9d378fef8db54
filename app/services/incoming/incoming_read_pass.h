#pragma once

// Once per start of the main screen, some time after it, the account's unread
// quick replies are classified and the set is loaded again.

#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "services/assistant/reply_read_pass.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::services {
class SignalRPageService;
}  // namespace corvane::services

namespace corvane::services {

class IncomingPageSource;
class IncomingQuickReplies;

struct ReadPassDeps {
    SignalRPageService* pageService = nullptr;
    std::shared_ptr<platform::TimerSource> timers;
    // The reply classifier; no pass runs without one.
    ReplyReadPass::Factory replyIntents;
    // Whole seconds 0 to 60 added to the pass's delay; random when empty.
    std::function<int()> jitter;
    // The signed-in role may edit quick replies.
    std::function<bool()> mayEditQuickReplies;
};

class IncomingReadPass final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kDelay{30};

    IncomingReadPass(const IncomingPageSource& pages, IncomingQuickReplies& replies, ReadPassDeps deps,
                     QObject* parent = nullptr);
    ~IncomingReadPass() override;

    void schedule();
    void cancel();
    QCoro::Task<void> run();
    bool scheduled() const { return static_cast<bool>(_stop); }

private:
    const IncomingPageSource& _pages;
    IncomingQuickReplies& _replies;
    ReadPassDeps _d;
    platform::TimerSource::Cancel _stop;
    bool _ran = false;
    platform::LifeToken _life;
};

}  // namespace corvane::services
