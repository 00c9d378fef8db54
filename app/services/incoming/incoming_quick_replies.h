#pragma once

// The quick replies an incoming page can be answered with: the account's set and
// when it is offered, sending one (which acknowledges the page at the same time),
// asking the floor to carry out a going answer, and the page a typed answer may complete.

#include "models/board/quick_reply_set.h"
#include "models/layout/packs.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {
class SignalRPageService;
}  // namespace corvane::services

namespace corvane::services {

class ArrivalNotes;
class IncomingAcks;
class IncomingPageSource;

class IncomingQuickReplies final : public QObject {
    Q_OBJECT

public:
    // `nowMs`: local wall clock, epoch milliseconds; the system clock when empty.
    IncomingQuickReplies(IncomingPageSource& pages, IncomingAcks& acks, SignalRPageService* pageService,
                         std::shared_ptr<ArrivalNotes> notes, std::function<qint64()> nowMs, QObject* parent = nullptr);
    ~IncomingQuickReplies() override;

    void setThemePack(models::ThemePack pack);
    void setQuickRepliesShown(bool shown);
    void setOfferReplies(bool offer);

    QCoro::Task<void> loadQuickReplies();
    const models::QuickReplySet& quickReplies() const { return _quickReplies; }
    QStringList quickReplyLabels() const;
    bool accountRepliesOffered() const;
    bool repliesOffered() const;
    QStringList sheetReplyLabels() const;
    bool isReplyPage(const models::NotifySignalBroadcasted& page) const;

    QCoro::Task<void> sendQuickReply(QString reply, std::optional<models::NotifySignalBroadcasted> ackFor = {},
                                     bool retry = false, bool send = true);
    // A going answer: the floor is asked to follow the page (`followWanted`).
    QCoro::Task<void> followPage(models::NotifySignalBroadcasted page, QString reply);

    // A page arrived: an ordinary page of another computer may be completed by a typed answer.
    void noteArrival(const models::NotifySignalBroadcasted& page, bool answerable);
    // The page a typed answer may complete, while its window is open; the floor says
    // whether it names whom and where to follow.
    std::optional<models::NotifySignalBroadcasted> typedAnswerTarget() const;
    void clearTypedAnswerPage() { _typedAnswerPage.reset(); }

signals:
    void quickRepliesChanged();
    // A going answer to the page: the floor picks up, moves the paged staff member to
    // the paged room and marks them in.
    void followWanted(const corvane::models::NotifySignalBroadcasted& page);

private:
    IncomingPageSource& _pages;
    IncomingAcks& _acks;
    SignalRPageService* _pageService;
    std::shared_ptr<ArrivalNotes> _notes;
    std::function<qint64()> _nowMs;

    models::QuickReplySet _quickReplies;
    int _generation = 0;
    models::ThemePack _themePack = models::ThemePack::classicDim;
    bool _shown = true;
    bool _offer = true;
    std::optional<models::NotifySignalBroadcasted> _typedAnswerPage;
    std::optional<qint64> _typedAnswerPageAt;
    platform::LifeToken _life;
};

}  // namespace corvane::services
