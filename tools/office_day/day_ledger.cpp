/*
 * Keeps count, per computer, of which sent pages arrived, how often and how fast, and prints the
 * result as a text report. sent() records a page with the computers it is due at; offered(),
 * alerted(), roomState() and the acknowledgement methods then add tallies under its id.
 * dueArrived() reads a running countdown, while close() compares pages with tallies and fills one
 * book per computer. lost(), duplicates() and print() read those books, so close() has to run
 * first. Computer numbers index the vectors unchecked and must lie between 0 and the constructor's
 * count minus one.
 */
#include "day_ledger.h"

#include <algorithm>
#include <cmath>

namespace corvane::officeday {

QString kindName(PageKind kind) {
    switch (kind) {
        case PageKind::button: return QStringLiteral("buttons");
        case PageKind::composed: return QStringLiteral("composed");
        case PageKind::emergency: return QStringLiteral("emergencies");
        case PageKind::reply: return QStringLiteral("quick replies");
        case PageKind::roomState: return QStringLiteral("room states");
        case PageKind::presence: return QStringLiteral("presence");
        case PageKind::own: return QStringLiteral("the apps' own");
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}

// Numbers count from 0 inside and from 1 in names, padded to two digits: 0 becomes "dev-01" and 11
// becomes "dev-12".
QString computerName(int computer) { return QStringLiteral("dev-%1").arg(computer + 1, 2, 10, QLatin1Char('0')); }

QString pageLine(const SentPage& page) {
    return QStringLiteral("%1 (%2 from %3, sent at %4 s%5)")
        .arg(page.id.left(8), kindName(page.kind), computerName(page.sender))
        .arg(double(page.sentNs) / 1e9, 0, 'f', 1)
        .arg(page.posted ? QString() : QStringLiteral(", post not answered"));
}

double PathLatency::percentile(double p) const {
    if (ms.empty()) return 0;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank, without interpolation. With 10 samples, p = 50 gives rank 5 and so index 4,
    // and p = 99 gives ceil(9.9) = 10 and so index 9. Rank 0, from p = 0, is taken as the smallest
    // sample.
    const auto rank = std::size_t(std::ceil(p / 100.0 * double(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

double PathLatency::max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }

DayLedger::DayLedger(int computers, int seedPerChannel)
    : _computers(computers),
      _seedPerChannel(seedPerChannel),
      _alerts(std::size_t(computers)),
      _roomStates(std::size_t(computers)),
      _books(std::size_t(computers)),
      _acksIn(std::size_t(computers)),
      _offers(std::size_t(computers)) {}

void DayLedger::sent(SentPage page) {
    // An id counts once: a second report of the same page would raise the kind totals and the
    // countdown again.
    if (page.id.isEmpty() || _pages.contains(page.id)) return;
    ++_kinds[int(page.kind)];
    // Each computer marked in due adds one expected arrival, which alerted() or roomState() later
    // takes off. A page due at 3 of 5 computers adds 3.
    _pendingDue += int(std::count(page.due.begin(), page.due.end(), true));
    // The order of sending is kept apart from the lookup by id, as close() lists pages in this
    // order and catchUpOwed() takes a position in it.
    _order.append(page.id);
    _pages.insert(page.id, std::move(page));
}

void DayLedger::posted(const QString& id, bool ok) {
    auto it = _pages.find(id);
    if (it != _pages.end()) it->posted = ok;
}

void DayLedger::offered(int computer, const QString& id, testing::ArrivalPath path, bool accepted, qint64 nowNs) {
    const auto it = _pages.constFind(id);
    // A page not recorded by sent() has no start time to measure from, and a copy that returns to
    // its sender is no delivery.
    if (it == _pages.constEnd() || it->sender == computer) return;
    Offers& offers = _offers[std::size_t(computer)][id];
    ++(path == testing::ArrivalPath::hub ? offers.hub : offers.lan);
    offers.accepted += accepted ? 1 : 0;
    // Refused copies are timed as well as accepted ones. A page sent at 1,000,000,000 ns and
    // offered at 1,012,500,000 ns gives 12.5 ms.
    const double ms = double(nowNs - it->sentNs) / 1e6;
    (path == testing::ArrivalPath::hub ? _hub : _lan).ms.push_back(ms);
}

void DayLedger::alerted(int computer, const QString& id) {
    const int n = ++_alerts[std::size_t(computer)][id];
    const auto it = _pages.constFind(id);
    // The countdown drops once per page and computer, on the first alert, and only where an
    // alerting page was due. Repeats and alerts elsewhere still add to the tally that close()
    // reads. The page has to be known from sent() by then, or this arrival is not taken off.
    if (n == 1 && it != _pages.constEnd() && it->alerting && it->due[std::size_t(computer)]) --_pendingDue;
}

void DayLedger::roomState(int computer, const QString& id) {
    const int n = ++_roomStates[std::size_t(computer)][id];
    const auto it = _pages.constFind(id);
    // The counterpart of alerted() for pages that don't alert, so a page reported through the
    // wrong method leaves the countdown alone.
    if (n == 1 && it != _pages.constEnd() && !it->alerting && it->due[std::size_t(computer)]) --_pendingDue;
}

void DayLedger::ackSent(const QString& id, int from, std::vector<bool> due) {
    // The first acknowledgement of a page fixes who is to hear of it; later ones for the same id
    // are ignored.
    if (_ackDue.contains(id)) return;
    ++_acksSent;
    // The computer that acknowledges is not owed its own message. due needs an entry for each
    // computer, because close() indexes it by computer number.
    due[std::size_t(from)] = false;
    _ackDue.insert(id, std::move(due));
}

// Counted even when ackSent() doesn't know the id; close() looks up only ids that have a due list.
void DayLedger::ackArrived(int computer, const QString& id) { ++_acksIn[std::size_t(computer)][id]; }

const SentPage* DayLedger::page(const QString& id) const {
    const auto it = _pages.constFind(id);
    // Points at the entry inside _pages, not at a copy; null means the id was never recorded.
    return it == _pages.constEnd() ? nullptr : &*it;
}

// Says that each due page has arrived at least once, not that none came twice.
bool DayLedger::dueArrived() const { return _pendingDue <= 0; }

void DayLedger::close() {
    for (int c = 0; c < _computers; ++c) {
        ComputerBook& b = _books[std::size_t(c)];
        // The counters start afresh, so close() may be called again after more arrivals. The
        // address, memory and catch-up fields are left as they are.
        b.due = b.once = b.twice = b.never = 0;
        b.quietDue = b.quietOnce = b.quietTwice = b.quietNever = 0;
        b.acksDue = b.acksIn = 0;
        b.missing.clear();
        for (const QString& id : _order) {
            const SentPage& p = _pages[id];
            const bool due = p.due[std::size_t(c)];
            if (p.alerting) {
                const int n = _alerts[std::size_t(c)].value(id);
                if (due) ++b.due;
                if (n == 1 && due) ++b.once;
                // Repeats count even where the page was not due, while "once" and "never" need it
                // to be due. A due page alerted twice raises due and twice but not once, so once
                // and never need not add up to due.
                if (n >= 2) ++b.twice;
                if (n == 0 && due) {
                    ++b.never;
                    b.missing << _describeMissing(c, p);
                }
            } else {
                const int n = _roomStates[std::size_t(c)].value(id);
                if (due) ++b.quietDue;
                if (n == 1 && due) ++b.quietOnce;
                if (n >= 2) ++b.quietTwice;
                if (n == 0 && due) {
                    ++b.quietNever;
                    b.missing << _describeMissing(c, p);
                }
            }
        }
        for (auto it = _ackDue.constBegin(); it != _ackDue.constEnd(); ++it) {
            if (!it.value()[std::size_t(c)]) continue;
            ++b.acksDue;
            // Several arrivals of one acknowledgement count as one.
            if (_acksIn[std::size_t(c)].value(it.key()) > 0) ++b.acksIn;
        }
    }
}

QString DayLedger::_describeMissing(int computer, const SentPage& page) const {
    // Tells a page that never reached the computer (all zeros) from one that did but was not
    // accepted, such as "hub 1, lan 0, taken 0".
    auto copies = [this, &page](int c) {
        const Offers offers = _offers[std::size_t(c)].value(page.id);
        return QStringLiteral("hub %1, lan %2, taken %3").arg(offers.hub).arg(offers.lan).arg(offers.accepted);
    };
    QStringList elsewhere;
    for (int c = 0; c < _computers; ++c)
        if (c != computer && c != page.sender) elsewhere << QStringLiteral("%1 (%2)").arg(computerName(c), copies(c));
    // The four texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%1" inside the page's own text would be taken for a place to fill.
    return QStringLiteral("%1 \"%2\": copies here %3; elsewhere %4")
        .arg(pageLine(page), page.text, copies(computer),
             elsewhere.isEmpty() ? QStringLiteral("none") : elsewhere.join(QStringLiteral(", ")));
}

CatchUpOwed DayLedger::catchUpOwed(int computer, int missedFrom, const QSet<QString>& followed,
                                   const QString& emergency, const QSet<QString>& seedable) const {
    CatchUpOwed result;
    // missedFrom is a position in sending order. With 10 pages, 7 looks at positions 7, 8 and 9; a
    // negative value starts at the first page, and one past the end gives an empty result.
    for (qsizetype i = std::max(0, missedFrom); i < _order.size(); ++i) {
        const SentPage& p = *_pages.constFind(_order.at(i));
        // Pages the computer sent itself, or was due to receive live, are not part of catching up;
        // close() already accounts for the due ones.
        if (p.sender == computer || p.due[std::size_t(computer)]) continue;
        // Only what the store keeps is owed: an alerting page of a followed channel.
        if (!p.alerting || !followed.contains(p.channel) || p.channel == emergency) continue;
        // A page outside the seedable set can't be expected back, so it is counted as beyond and
        // not listed as owed.
        if (seedable.contains(p.id))
            result.owed << p.id;
        else
            ++result.beyond;
    }
    return result;
}

int DayLedger::lost() const {
    int n = 0;
    // Adds live losses and unfilled catch-up. A book with never 2, quietNever 1, catchUpDue 5 and
    // caughtUp 4 adds 2 + 1 + 1 = 4. The catch-up numbers don't come from close(), so they must be
    // in the books before this is asked.
    for (const ComputerBook& b : _books) n += b.never + b.quietNever + (b.catchUpDue - b.caughtUp);
    return n;
}

int DayLedger::duplicates() const {
    int n = 0;
    // Counts pages per computer, not extra copies: a page alerted three times on one computer adds
    // 1.
    for (const ComputerBook& b : _books) n += b.twice + b.quietTwice;
    return n;
}

namespace {

QString megabytes(qint64 bytes) {
    // A negative size stands for no measurement and prints as a dash; 52,428,800 bytes print as
    // "50.0 MB".
    if (bytes < 0) return QStringLiteral("-");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Pads but never cuts, so a text wider than its column pushes the rest of the row to the right.
QString cell(const QString& text, int width) { return text.rightJustified(width); }
QString cell(int value, int width) { return QString::number(value).rightJustified(width); }

}  // namespace

void DayLedger::print(QTextStream& out, const QString& header, const QStringList& faultLines) const {
    out << header << "\n\n";
    out << "Faults:\n";
    if (faultLines.isEmpty()) out << "  none\n";
    for (const QString& line : faultLines) out << "  " << line << "\n";
    int posted = 0;
    for (const SentPage& p : _pages) posted += p.posted ? 1 : 0;
    out << "\nPages sent: " << pagesSent() << " (";
    // Relies on the kinds being numbered from 0 without gaps, as sent() uses the same numbers to
    // index _kinds.
    for (int k = 0; k < kPageKinds; ++k) out << (k ? ", " : "") << kindName(PageKind(k)) << " " << _kinds[k];
    out << "); posted to the backend: " << posted << "\n";
    out << "Acknowledgements sent: " << _acksSent << "\n\n";

    out << "Computer   address    | alerting pages: due   once twice never | room/presence: due   once twice "
           "never | caught up | acks in       | memory start    end\n";
    for (int c = 0; c < _computers; ++c) {
        const ComputerBook& b = _books[std::size_t(c)];
        // A note alone is enough to fill the cell, so it can read "0/0" followed by the note; with
        // neither a due page nor a note it is a dash.
        const QString caught = b.catchUpDue || !b.catchUpNote.isEmpty()
                                   ? QStringLiteral("%1/%2%3").arg(b.caughtUp).arg(b.catchUpDue).arg(b.catchUpNote)
                                   : QStringLiteral("-");
        out << computerName(c).leftJustified(10) << " " << b.address.leftJustified(10) << " |" << cell(b.due, 20)
            << cell(b.once, 7) << cell(b.twice, 6) << cell(b.never, 6) << " |" << cell(b.quietDue, 19)
            << cell(b.quietOnce, 7) << cell(b.quietTwice, 6) << cell(b.quietNever, 6) << " |" << cell(caught, 10)
            << " |" << cell(QStringLiteral("%1/%2").arg(b.acksIn).arg(b.acksDue), 14) << " |"
            << cell(megabytes(b.memoryStart), 12) << cell(megabytes(b.memoryEnd), 10) << "\n";
    }
    // The section also appears when some pages were merely beyond reach, a case the table above
    // shows as a dash.
    bool caughtUp = false;
    for (const ComputerBook& b : _books)
        caughtUp = caughtUp || b.catchUpDue || b.catchUpBeyond || !b.catchUpNote.isEmpty();
    if (caughtUp) {
        out << "\nCatch-up after an absence: the history seed reads the last " << _seedPerChannel
            << " pages of each followed channel\n(room states and presence among them; the store keeps only alerting "
               "pages, and no emergency):\n";
        for (int c = 0; c < _computers; ++c) {
            const ComputerBook& b = _books[std::size_t(c)];
            if (!b.catchUpDue && !b.catchUpBeyond && b.catchUpNote.isEmpty()) continue;
            out << "  " << computerName(c) << ": " << b.caughtUp << " of " << b.catchUpDue
                << " missed pages within reach held" << b.catchUpNote << "; " << b.catchUpBeyond
                << " missed pages not among the last " << _seedPerChannel
                << " of their channel on the backend, not owed\n";
            for (const QString& line : b.catchUpMissing) out << "    not held: " << line << "\n";
        }
    }
    bool anyMissing = false;
    for (const ComputerBook& b : _books) anyMissing = anyMissing || !b.missing.isEmpty();
    if (anyMissing) {
        out << "\nPages due that never came:\n";
        // Enough to see the pattern of a loss; a day made to lose pages would list hundreds.
        constexpr qsizetype kShown = 12;
        for (int c = 0; c < _computers; ++c) {
            const QStringList& missing = _books[std::size_t(c)].missing;
            const QString name = computerName(c);
            // With 15 missing pages this prints 12 lines and then "and 3 more".
            for (const QString& line : missing.mid(0, kShown)) out << "  " << name << ": " << line << "\n";
            if (missing.size() > kShown) out << "  " << name << ": and " << missing.size() - kShown << " more\n";
        }
    }
    out << "\nLatency from send to arrival, every copy (ms):\n";
    out << "  path    copies      p50      p99      max\n";
    // The pairs hold pointers, so the sample lists are not copied for printing.
    for (const auto& [name, path] : {std::pair{"hub", &_hub}, std::pair{"lan", &_lan}}) {
        out << "  " << QString::fromLatin1(name).leftJustified(5) << cell(int(path->ms.size()), 9)
            << cell(QString::number(path->percentile(50), 'f', 1), 9)
            << cell(QString::number(path->percentile(99), 'f', 1), 9) << cell(QString::number(path->max(), 'f', 1), 9)
            << "\n";
    }
    out << "\nLost: " << lost() << "   Alerted or filed twice: " << duplicates() << "\n";
}

}  // namespace corvane::officeday
