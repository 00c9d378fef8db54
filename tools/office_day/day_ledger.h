#pragma once

// The day's books: every page sent with the computers it must reach, every
// copy that came in by either path, every alert a user met, and every
// acknowledgement; from them the table and the verdict.

#include "support/office_harness.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

namespace corvane::officeday {

// `own`: what an app sent of itself in answer to a page (a patient placed in the room it names).
enum class PageKind { button, composed, emergency, reply, roomState, presence, own };
constexpr int kPageKinds = 7;
QString kindName(PageKind kind);
// "dev-01" for the first computer.
QString computerName(int computer);

struct SentPage {
    QString id;
    int sender = 0;
    QString channel;
    // What a user would read: names a page in the list of those lost.
    QString text;
    PageKind kind = PageKind::button;
    // Reaches the alert path; a quiet status page reaches the room states only.
    bool alerting = true;
    qint64 sentNs = 0;
    bool posted = false;
    // Per computer: must arrive there.
    std::vector<bool> due;
};

// "1a2b3c4d (buttons from dev-02, sent at 12.5 s)": a page in the lists of those missed.
QString pageLine(const SentPage& page);

struct ComputerBook {
    QString address;
    int due = 0;
    int once = 0;
    int twice = 0;
    int never = 0;
    int quietDue = 0;
    int quietOnce = 0;
    int quietTwice = 0;
    int quietNever = 0;
    int acksDue = 0;
    int acksIn = 0;
    // Pages missed while away that the history seed brought back, of those it should.
    int catchUpDue = 0;
    int caughtUp = 0;
    // Pages missed while away that the seed does not reach: older than the last pages
    // of their channel that it reads.
    int catchUpBeyond = 0;
    QString catchUpNote;
    // One line for each page the catch-up owed and did not bring.
    QStringList catchUpMissing;
    // One line for each page due here that never came.
    QStringList missing;
    qint64 memoryStart = -1;
    qint64 memoryEnd = -1;
};

// What the history seed owes a computer after an absence, and what it cannot reach.
struct CatchUpOwed {
    QStringList owed;
    int beyond = 0;
};

struct PathLatency {
    std::vector<double> ms;
    double percentile(double p) const;
    double max() const;
};

class DayLedger {
public:
    // `seedPerChannel`: how many of each channel's last pages the history seed reads.
    DayLedger(int computers, int seedPerChannel);

    void sent(SentPage page);
    void posted(const QString& id, bool ok);
    void offered(int computer, const QString& id, testing::ArrivalPath path, bool accepted, qint64 nowNs);
    void alerted(int computer, const QString& id);
    void roomState(int computer, const QString& id);
    // An acknowledgement left `from`; `due` says where it must arrive.
    void ackSent(const QString& id, int from, std::vector<bool> due);
    void ackArrived(int computer, const QString& id);

    const SentPage* page(const QString& id) const;
    int alertsAt(int computer, const QString& id) const { return _alerts[std::size_t(computer)].value(id); }
    // Whether every page's due arrival has come (it may still come twice).
    bool dueArrived() const;
    int pagesSent() const { return int(_order.size()); }
    const QList<QString>& order() const { return _order; }
    ComputerBook& book(int computer) { return _books[std::size_t(computer)]; }
    // The pages from `missedFrom` on that did not reach `computer` and that the seed must bring:
    // it reads the last few pages of each followed channel as the backend holds them (quiet
    // status pages count but are not kept, the emergency channel is not read). `seedable`
    // holds those pages' ids; a page whose post the sender never heard answered may be
    // among them or push others out, so the backend's list is the measure, not the posts.
    CatchUpOwed catchUpOwed(int computer, int missedFrom, const QSet<QString>& followed, const QString& emergency,
                            const QSet<QString>& seedable) const;

    // Fills the per-computer counts; then losses and duplicates are known.
    void close();
    int lost() const;
    int duplicates() const;
    void print(QTextStream& out, const QString& header, const QStringList& faultLines) const;

private:
    int _computers;
    int _seedPerChannel;
    QHash<QString, SentPage> _pages;
    QList<QString> _order;
    std::vector<QHash<QString, int>> _alerts;
    std::vector<QHash<QString, int>> _roomStates;
    std::vector<ComputerBook> _books;
    PathLatency _hub;
    PathLatency _lan;
    int _kinds[kPageKinds] = {};
    int _acksSent = 0;
    QHash<QString, std::vector<bool>> _ackDue;
    std::vector<QHash<QString, int>> _acksIn;
    // Per computer and page: the copies offered to the delivery, by path, and how many it took.
    struct Offers {
        int hub = 0;
        int lan = 0;
        int accepted = 0;
    };
    std::vector<QHash<QString, Offers>> _offers;
    int _pendingDue = 0;

    QString _describeMissing(int computer, const SentPage& page) const;
};

}  // namespace corvane::officeday
