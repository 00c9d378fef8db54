#pragma once

// Plays one office day: every computer a full session against the local
// backend, pages from random senders on random channels, answers from random
// receivers, and the plan's faults at their places, each taken in and out
// between quiet moments so that every page knows which paths were open when
// it left.

#include "day_ledger.h"
#include "day_plan.h"
#include "services/page/page_senders.h"
#include "support/office_harness.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace corvane::officeday {

class OfficeDay {
public:
    explicit OfficeDay(DayPlan plan);
    ~OfficeDay();

    // Runs the day and prints the table; the process exit code.
    int run(QTextStream& out);

private:
    struct Computer {
        bool hubCut = false;
        bool lanCut = false;
        bool away = false;  // session closed
        // Where in the ledger its absence began, for the catch-up check.
        int missedFrom = -1;
        std::optional<QDateTime> seedAtCut;
    };

    bool start();
    void observe(testing::OfficeSession& s, int index);
    // Plays the pages, with the faults that start or end on the way.
    void play();
    void sendOne(bool inBurst);
    void burst(int pages);
    void beginFault(const Fault& fault);
    void endFault(const Fault& fault);
    // Page posts are taken at once but answered only when let go (the plan's late answers).
    void holdAnswers(bool hold);
    // Waits until every send ended and every due page arrived (bounded), so a change of paths
    // falls between pages.
    void quiesce(int timeoutMs);
    // Waits until the office falls quiet for good; see office_day.cpp.
    void settle();
    bool waitForHub(int expected);
    int openComputers() const;
    std::vector<bool> dueFor(int sender, const QString& channel, bool emergency) const;
    bool lanOpen(int a, int b) const;
    bool hubOpen(int c) const;
    int pickSender();
    int indexOf(const testing::OfficeSession& s) const;
    void react(int computer, const models::NotifySignalBroadcasted& page);
    // After an absence: the pages it missed that the history seed must bring are in its store.
    void checkCatchUp(int computer, const QString& note);
    // Why a page owed by the catch-up is not held, for the table.
    QString describeMissing(int computer, const QString& id) const;
    // The ids of the backend's pages of a channel, newest first; none while it is down.
    QStringList backendPagesOf(const QString& channel) const;
    QCoro::Task<void> track(QCoro::Task<services::PageSendResult> sending);
    QCoro::Task<void> trackFlag(QCoro::Task<bool> sending, QString id);
    QCoro::Task<void> trackVoid(QCoro::Task<void> sending);
    qint64 nowNs() const { return _clock.nsecsElapsed(); }
    int verdict() const;

    DayPlan _plan;
    QTemporaryDir _dir;
    std::unique_ptr<testing::OfficeHarness> _office;
    std::unique_ptr<DayLedger> _ledger;
    std::vector<Computer> _computers;
    QRandomGenerator _random;
    QElapsedTimer _clock;
    QStringList _faultLines;
    QStringList _setupErrors;
    int _sentSlots = 0;
    int _inFlight = 0;
    bool _hubDown = false;
    bool _backendDown = false;
    bool _playing = false;
    // What the next page sent is, while a send is being started.
    std::optional<PageKind> _nextKind;
    // The id of the page sent last (a send tells it at once, before its post).
    QString _lastSentId;
    QHash<int, qint64> _faultStartedNs;
    int _presenceNumber = 1;
};

}  // namespace corvane::officeday
