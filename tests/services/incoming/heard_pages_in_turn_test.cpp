// Pages heard while no main screen listened come up one after another, each for its beat; one
// that no longer comes up gives its turn to the next at once, and one arriving while they
// come up joins the end of the line.

#include "services/incoming/heard_pages_in_turn.h"
#include "support/manual_timer_source.h"
#include "support/page_samples.h"

#include <gtest/gtest.h>

using namespace corvane;
namespace ct = corvane::testing;
using services::HeardPagesInTurn;

namespace {

// Taken from the class's own beat, so the timings below follow it when it changes.
const qint64 kBeatMs = HeardPagesInTurn::kBeat.count();

HeardPagesInTurn::Page heard(const QString& id) {
    return {ct::pageFromElsewhere(id, QStringLiteral("front-desk"), QStringLiteral("Room 1 ready")), 0};
}

// The callback's return value steers the line: true means the page came up and gets a beat, false
// means it is passed over. The turn is declared last because it is built from the timers and its
// callback uses both lists.
struct Line {
    std::shared_ptr<ct::ManualTimerSource> timers = std::make_shared<ct::ManualTimerSource>();
    QStringList raised;
    QStringList refused;  // these no longer come up
    HeardPagesInTurn turn{timers, [this](const HeardPagesInTurn::Page& page) {
                              if (refused.contains(page.page.signalId())) return false;
                              raised << page.page.signalId();
                              return true;
                          }};
};

}  // namespace

TEST(HeardPagesInTurn, EachComesUpForItsBeatInTheOrderHeard) {
    struct Row {
        const char* name;
        QStringList heard;
        QStringList refused;
        QStringList arrivingAfterTheFirst;
        QStringList raised;
    };
    // The refused rows cover both positions: a page skipped in the middle, and a line that ends
    // without showing one.
    const Row rows[] = {
        {"one", {"p1"}, {}, {}, {"p1"}},
        {"three", {"p1", "p2", "p3"}, {}, {}, {"p1", "p2", "p3"}},
        {"the second no longer comes up", {"p1", "p2", "p3"}, {"p2"}, {}, {"p1", "p3"}},
        {"none comes up", {"p1", "p2"}, {"p1", "p2"}, {}, {}},
        {"one arrives meanwhile", {"p1", "p2"}, {}, {"live"}, {"p1", "p2", "live"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Line line;
        line.refused = row.refused;
        QList<HeardPagesInTurn::Page> pages;
        for (const QString& id : row.heard) pages << heard(id);
        line.turn.start(pages);
        for (const QString& id : row.arrivingAfterTheFirst) {
            // The line has to be still running here, so that the append is tested as joining it
            // and not as starting a new one.
            ASSERT_TRUE(line.turn.running());
            line.turn.append(heard(id));
        }
        // The first page comes up inside start, before time moves, so the count is already 1 here,
        // or 0 when all are refused.
        int shownSoFar = int(line.raised.size());
        EXPECT_LE(shownSoFar, 1) << "one at a time";
        // One beat is allowed per page, refused ones included. For p1, p2, p3 with p2 refused, the
        // end of beat one raises p3 at once, beat two ends the line and beat three changes
        // nothing.
        for (int beat = 0; beat < row.heard.size() + row.arrivingAfterTheFirst.size(); ++beat) {
            // Stopping 1 ms short of the beat shows that the next page does not come early; the
            // last millisecond then lets at most one more up.
            line.timers->advance(kBeatMs - 1);
            EXPECT_EQ(line.raised.size(), shownSoFar) << "each has its whole beat";
            line.timers->advance(1);
            EXPECT_LE(line.raised.size(), shownSoFar + 1);
            shownSoFar = int(line.raised.size());
        }
        EXPECT_EQ(line.raised, row.raised);
        EXPECT_FALSE(line.turn.running()) << "the last one had its beat";
    }
}

TEST(HeardPagesInTurn, ACancelEndsTheLine) {
    Line line;
    line.turn.start({heard("p1"), heard("p2")});
    line.turn.cancel();
    // Ten beats are far more than p2 would have needed, so its absence comes from the cancel and
    // not from too short a wait.
    line.timers->advance(10 * kBeatMs);
    EXPECT_EQ(line.raised, QStringList{QStringLiteral("p1")});
    EXPECT_FALSE(line.turn.running());
}
