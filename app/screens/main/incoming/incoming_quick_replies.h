#pragma once

// The quick replies an incoming page can be answered with: the account's set and
// when it is offered, sending one (which acknowledges the page at the same time),
// carrying out a going answer on the floor, and the page a typed answer may complete.

#include "models/board/quick_reply_set.h"
#include "models/layout/packs.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "screens/main/incoming/incoming_bars.h"
#include "screens/main/incoming/incoming_hooks.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::services {
class SignalRPageService;
}  // namespace corvane::services

namespace corvane::screens {

class IncomingAcks;
class IncomingPageSource;

// What the rest of the screen does for answers; each may be left empty.
struct QuickReplyHooks {
    // The patient undo bar is live (then a sent quick reply shows nothing).
    std::function<bool()> undoBarLive;
    IncomingFloorHooks floor;
    // Local wall clock, epoch milliseconds.
    std::function<qint64()> nowMs;
};

class IncomingQuickReplies final : public QObject {
    Q_OBJECT

public:
    IncomingQuickReplies(IncomingPageSource& pages, IncomingAcks& acks, services::SignalRPageService* pageService,
                         IncomingBars bars, QuickReplyHooks hooks, QObject* parent = nullptr);
    ~IncomingQuickReplies() override;

    void setThemePack(models::ThemePack pack);
    void setQuickRepliesShown(bool shown);
    void setOfferReplies(bool offer);
    // The floor's parts are made after the incoming part: they hand their hooks in then.
    void setFloor(IncomingFloorHooks floor) { _hooks.floor = std::move(floor); }

    QCoro::Task<void> loadQuickReplies();
    const models::QuickReplySet& quickReplies() const { return _quickReplies; }
    QStringList quickReplyLabels() const;
    bool accountRepliesOffered() const;
    bool repliesOffered() const;
    QStringList sheetReplyLabels() const;
    bool isReplyPage(const models::NotifySignalBroadcasted& page) const;

    QCoro::Task<void> sendQuickReply(QString reply, std::optional<models::NotifySignalBroadcasted> ackFor = {},
                                     bool retry = false, bool send = true);
    QCoro::Task<void> followPage(models::NotifySignalBroadcasted page, QString reply);

    // A page arrived: an ordinary page of another computer may be completed by a typed answer.
    void noteArrival(const models::NotifySignalBroadcasted& page, bool answerable);
    std::optional<models::NotifySignalBroadcasted> typedAnswerTarget() const;
    void clearTypedAnswerPage() { _typedAnswerPage.reset(); }

signals:
    void quickRepliesChanged();

private:
    IncomingPageSource& _pages;
    IncomingAcks& _acks;
    services::SignalRPageService* _pageService;
    IncomingBars _bars;
    QuickReplyHooks _hooks;

    models::QuickReplySet _quickReplies;
    int _generation = 0;
    models::ThemePack _themePack = models::ThemePack::classicDim;
    bool _shown = true;
    bool _offer = true;
    std::optional<models::NotifySignalBroadcasted> _typedAnswerPage;
    std::optional<qint64> _typedAnswerPageAt;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
