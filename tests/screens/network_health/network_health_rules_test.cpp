// The pure rules of the network health screen: the verdict table, durations,
// the drop buckets, the line categories, chart geometry and the copied report.

#include "screens/network_health/diagnostic_categories.h"
#include "screens/network_health/episode_buckets.h"
#include "screens/network_health/health_charts.h"
#include "screens/network_health/health_snapshot.h"
#include "screens/network_health/network_verdict.h"

#include <gtest/gtest.h>

using namespace corvane::screens;
using corvane::services::DiagnosticLogEntry;
using State = corvane::services::PageConnectionState;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Feeds hand-built values to the screen's pure functions and compares the exact text, numbers and
// rectangles that come back. No widget is opened and no service is started, so a failure points at
// a rule and not at timing. The pieces meet in the report test: networkVerdict fills the verdict
// of a HealthSnapshot, and buildReport prints it, so a reworded headline breaks both the verdict
// table and the golden text. The LAN tests work the same way on a LanSnapshot, which starts out
// with no transport and is filled in step by step.
const QString kSteady = QStringLiteral("Steady for 2 minutes. 3 drops since the app started.");
// Both times come from the inputs the table shares: 45 seconds offline is under a minute and stays
// in seconds, while 150 seconds of uptime is cut down to 2 minutes in kSteady.
const QString kOffline = QStringLiteral("Offline for 45 seconds. 3 drops since the app started.");
// Expected where the verdict names no duration, while connecting or in a short reconnect, even
// though the table fills in both times for those rows too.
const QString kFormA = QStringLiteral("3 drops since the app started.");

}  // namespace

// Drops, uptime and offline time are the same for each row, so a difference in the result can come
// only from the state, level, outage flag or LAN flag.
TEST(NetworkVerdict, EveryRowOfTheTable) {
    struct Case {
        State state;
        int level;
        bool longOutage;
        bool lanAlive;
        VerdictTone tone;
        // Also used as the trace text. Some headlines appear in two rows, so a failure may need
        // the tone or detail as well to tell which row it was.
        const char* headline;
        QString detail;
    };
    // While connected, levels 0 and 1 read good, 2 and 3 caution, 4 and 5 alert. The idle row
    // carries level 5, a long outage and a live LAN on purpose: none of them may override idle.
    // The connected row at level 5 likewise shows that the outage flag changes nothing there.
    const Case cases[] = {
        {State::idle, 5, true, true, VerdictTone::idle, "This device has not connected yet.",
         QStringLiteral("Nothing to report yet.")},
        {State::connecting, 0, false, false, VerdictTone::caution, "This device is connecting.", kFormA},
        {State::connected, 4, false, false, VerdictTone::alert,
         "Your network keeps dropping this device. Signals may be delayed or missed.", kSteady},
        {State::connected, 5, true, false, VerdictTone::alert,
         "Your network keeps dropping this device. Signals may be delayed or missed.", kSteady},
        {State::connected, 0, false, false, VerdictTone::good, "This device is connected and working normally.",
         kSteady},
        {State::connected, 1, false, false, VerdictTone::good, "This device is connected and working normally.",
         kSteady},
        {State::connected, 2, false, false, VerdictTone::caution,
         "Your network is dropping this device on and off. Signals are still arriving, but the connection is not "
         "steady.",
         kSteady},
        {State::connected, 3, false, false, VerdictTone::caution,
         "Your network is dropping this device on and off. Signals are still arriving, but the connection is not "
         "steady.",
         kSteady},
        // The local path is not consulted while reconnecting.
        {State::reconnecting, 2, true, true, VerdictTone::alert,
         "This device has lost its network. It cannot receive signals right now.", kOffline},
        {State::reconnecting, 2, false, true, VerdictTone::caution,
         "This device is reconnecting. It may miss a signal for a moment.", kFormA},
        // The long-outage flag is not consulted once disconnected.
        {State::disconnected, 0, true, true, VerdictTone::caution,
         "The internet is down. Paging is still working on your local network.", kOffline},
        {State::failed, 0, false, true, VerdictTone::caution,
         "The internet is down. Paging is still working on your local network.", kOffline},
        {State::disconnected, 0, true, false, VerdictTone::alert,
         "This device is not connected. It cannot receive signals right now.", kOffline},
        {State::failed, 0, false, false, VerdictTone::alert,
         "This device is not connected. It cannot receive signals right now.", kOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline);
        NetworkVerdictInputs in;
        in.drops = 3;
        in.level = c.level;
        in.longOutage = c.longOutage;
        in.offlineFor = seconds(45);
        in.lanAlive = c.lanAlive;
        in.state = c.state;
        in.uptime = seconds(150);
        const NetworkVerdict v = networkVerdict(in);
        EXPECT_EQ(v.tone, c.tone);
        EXPECT_EQ(v.headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(v.detail, c.detail);
    }
}

// The uptime and offline time are left unset here, which must read as "a moment" and not as a zero
// duration.
TEST(NetworkVerdict, DropTextAndAbsentTimesReadAMoment) {
    NetworkVerdictInputs in;
    in.state = State::connected;
    in.drops = 1;
    EXPECT_EQ(networkVerdict(in).detail, QStringLiteral("Steady for a moment. 1 drop since the app started."));
    // Zero takes the plural, "0 drops", so only a count of one is singular.
    in.drops = 0;
    in.state = State::disconnected;
    EXPECT_EQ(networkVerdict(in).detail, QStringLiteral("Offline for a moment. 0 drops since the app started."));
}

// Each row after the first spoils one condition of a live path: the peer is untrusted, inbound
// traffic was never accepted, or no peer is connected.
TEST(NetworkVerdict, LocalPathNeedsATrustedLivePeerAndInboundAccepted) {
    struct Case {
        QSet<QString> connected;
        // Overlaps with the connected set: a peer found in both is reachable but does not make the
        // path alive.
        QSet<QString> untrusted;
        bool inboundNever;
        bool alive;
    };
    const QString a = QStringLiteral("192.0.2.4");
    const Case cases[] = {
        {{a}, {}, false, true},
        {{a}, {a}, false, false},
        {{a}, {}, true, false},
        {{}, {}, false, false},
    };
    for (const Case& c : cases) {
        LanSnapshot lan;
        // Set for each row so that the table tests the other conditions. The missing transport has
        // its own check after the loop.
        lan.hasTransport = true;
        lan.connected = c.connected;
        lan.untrusted = c.untrusted;
        lan.inboundNeverAccepted = c.inboundNever;
        EXPECT_EQ(lan.pathAlive(), c.alive);
    }
    // A connected peer is not enough on its own: without a transport the path counts as dead.
    LanSnapshot none;
    none.connected = {a};
    EXPECT_FALSE(none.pathAlive());
}

// The text names the largest whole unit and drops the rest, so 119,999 ms is still "1 minute" and
// 3,599,000 ms, one second short of an hour, is "59 minutes".
TEST(HumanDuration, Edges) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 seconds"},      {999, "0 seconds"},   {1000, "1 seconds"},    {59999, "59 seconds"},
        {60000, "1 minute"},   {119999, "1 minute"}, {120000, "2 minutes"},  {3599000, "59 minutes"},
        {3600000, "1 hour"},   {7200000, "2 hours"}, {86399000, "23 hours"}, {86400000, "1 day"},
        {172800000, "2 days"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(humanDuration(milliseconds(ms)), QString::fromLatin1(text)) << ms;
}

TEST(EpisodeBuckets, AgesLandInFiveMinuteSlots) {
    // A fixed instant keeps the slot edges exact, since an age one millisecond off would land in
    // another slot.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    struct Case {
        qint64 ageMs;
        int index;  // -1: not counted
    };
    // The index is 11 minus the number of whole 300,000 ms steps in the age. An age of 299,999
    // gives 11, 300,000 gives 10, and 1,800,000 is six steps, giving 5. At 3,600,000 the hour is
    // over and the episode drops out. An age of -1 lies in the future and is not counted either.
    const Case cases[] = {
        {0, 11},         {299'999, 11},   {300'000, 10}, {3'599'999, 0},
        {3'600'000, -1}, {3'700'000, -1}, {-1, -1},      {1'800'000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageMs);
        const auto counts = bucketEpisodes({now.addMSecs(-c.ageMs)}, now);
        // Checks the whole array, so an episode counted twice or in a neighbouring slot fails too.
        // For index -1 no slot matches, which means all twelve must be zero.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(counts[std::size_t(i)], i == c.index ? 1 : 0) << i;
    }
    // Episodes in one slot add up: ages 0 and 10 seconds share slot 11, while 400 seconds is past
    // the first 300 and falls in slot 10.
    const auto several = bucketEpisodes({now, now.addSecs(-10), now.addSecs(-400)}, now);
    EXPECT_EQ(several[11], 2);
    EXPECT_EQ(several[10], 1);
}

TEST(DiagnosticCategories, RealLinesOfThePageService) {
    // A line can fit several categories, so the order of the rules matters: a failed telemetry
    // post and a registration error are both Failures, not Telemetry or Registration. Letter case
    // matters as well: "Loaded 4 channel names" belongs to Channels and layouts, but the same line
    // with a small "l" ends up in Connection.
    const std::pair<const char*, const char*> cases[] = {
        {"Broadcast POST FAILED ❌ (after retries)", "Failures"},
        {"telemetry LogMessage POST FAILED ❌ (will retry next connect)", "Failures"},
        {"SESSION EXPIRED — signing out", "Failures"},
        {"ERROR handling ReceiveMessage (skipped): unknown error", "Connection"},
        {"Device registration error (skipped): timeout", "Failures"},
        {"telemetry skipped (error): offline", "Failures"},
        {"LAN frame refused: LanOpenFailure.unknownKeyId from 192.0.2.4", "Peer keys"},
        {"LAN frame refused: LanOpenFailure.unknownWireVersion", "Peer keys"},
        {"SignInDevice POST 200 ✅", "Registration"},
        {"Device already registered for THIS account — skipping RegisterDevice.", "Registration"},
        {"telemetry skipped: within 6h cooldown.", "Telemetry"},
        {"reconnect re-seed skipped: within 30s cooldown.", "History seed"},
        {"mainLayout: no channels returned.", "Channels and layouts"},
        {"layoutForChannel: channel abc has no layout.", "Channels and layouts"},
        {"channelItems skipped: missing jwt/accountId (not connected).", "Channels and layouts"},
        {"querySignalList skipped: missing jwt/accountId/channel (not connected).", "Channels and layouts"},
        {"Loaded 4 channel names (3 live).", "Channels and layouts"},
        {"loaded 4 channel names (3 live).", "Connection"},
        {"CONNECTED (state=Connected). Waiting for NotifyConnectionCreated…", "Connection"},
        {"Disconnected.", "Connection"},
    };
    // Decoded as UTF-8 because some lines hold emoji, dashes and an ellipsis, which a Latin-1
    // reading would garble.
    for (const auto& [line, category] : cases)
        EXPECT_EQ(categorise(QString::fromUtf8(line)), QString::fromUtf8(category)) << line;
}

TEST(DiagnosticCategories, CountsKeepTheFixedOrderWithZeros) {
    const QList<DiagnosticLogEntry> entries{{QDateTime(), QStringLiteral("Disconnected.")},
                                            {QDateTime(), QStringLiteral("X FAILED")},
                                            {QDateTime(), QStringLiteral("Y FAILED")}};
    const auto counts = categoryCounts(entries);
    // Seven entries come back although the log touches two categories, so callers can rely on a
    // position meaning the same category whatever was logged.
    ASSERT_EQ(counts.size(), 7);
    EXPECT_EQ(counts[0], qMakePair(QStringLiteral("Failures"), 2));
    EXPECT_EQ(counts[1], qMakePair(QStringLiteral("Peer keys"), 0));
    EXPECT_EQ(counts[2], qMakePair(QStringLiteral("Connection"), 1));
    EXPECT_EQ(counts[6].first, QStringLiteral("Channels and layouts"));
}

TEST(HealthCharts, EpisodeBarGeometryAndColours) {
    // The braces zero the array. Without them the slots not set below would hold indeterminate
    // values.
    std::array<int, 12> counts{};
    counts[0] = 1;
    counts[11] = 4;
    counts[5] = 2;
    const auto bars = episodeBars(counts, QSizeF(240, 120));
    // Empty slots give no bar, so a position in this list is not a slot number: bars[1] is slot 5
    // and bars[2] is slot 11.
    ASSERT_EQ(bars.size(), 3);
    // Slot 20 wide, bar 14 wide centred; baseline at 104, full height 102.
    EXPECT_EQ(bars[0].rect, QRectF(3, 104 - 25.5, 14, 25.5));
    // Height follows the peak of 4: a count of 1 gets a quarter of 102, which is 25.5, and stays
    // in the normal colour.
    EXPECT_FALSE(bars[0].alert);
    // Slot 5 starts at 100, and centring a 14 wide bar in 20 adds 3.
    EXPECT_EQ(bars[1].rect.x(), 103);
    EXPECT_TRUE(bars[1].alert);  // 2 of a peak of 4
    // The peak takes the full height, so its top is 104 - 102 = 2, and its left edge is 11 * 20 +
    // 3 = 223.
    EXPECT_EQ(bars[2].rect, QRectF(223, 2, 14, 102));
    EXPECT_TRUE(bars[2].alert);
    // A narrow canvas still draws 2 px bars; a peak of 1 is never the alert colour.
    std::array<int, 12> ones{};
    // Twelve slots on a 12 px canvas are 1 px each, so the minimum width is what sets the bar
    // here.
    ones.fill(1);
    for (const EpisodeBar& bar : episodeBars(ones, QSizeF(12, 40))) {
        EXPECT_EQ(bar.rect.width(), 2);
        EXPECT_FALSE(bar.alert);
    }
    // With no drops at all there is no peak to scale against, and the result is an empty list.
    EXPECT_TRUE(episodeBars({}, QSizeF(240, 120)).isEmpty());
}

TEST(HealthCharts, CategoryBarWidths) {
    EXPECT_DOUBLE_EQ(categoryBarWidth(10, 10, 584), 400);
    EXPECT_DOUBLE_EQ(categoryBarWidth(5, 10, 584), 200);
    // One in a thousand of the 400 px full width would be 0.4 px, so the 2 px minimum applies and
    // the category stays visible.
    EXPECT_DOUBLE_EQ(categoryBarWidth(1, 1000, 584), 2);
    // The bar space never drops below 10.
    EXPECT_DOUBLE_EQ(categoryBarWidth(10, 10, 100), 10);
}

TEST(HealthReport, GoldenText) {
    HealthSnapshot s;
    // The 42 ms must be printed as .042, which checks the zero padding of the capture time.
    s.now = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7, 42));
    s.state = State::connected;
    s.level = 2;
    s.drops = 3;
    s.longOutage = false;
    s.outageTimerArmed = true;
    s.deviceId = QStringLiteral("dev-1");
    s.accountId = QStringLiteral("acc-9");
    s.tenantId = QStringLiteral("corvane");
    // The three counters are chosen to differ, so a report that swaps them fails. Accepting 301
    // lines while 300 are retained is what makes the log count as overflowed.
    s.offered = 420;
    s.accepted = 301;
    s.retainedNow = 300;
    // Given newest first and printed in that order. The two lines here do not affect the retained
    // figure of 300, which comes from its own field.
    s.held = {{QDateTime(QDate(2026, 3, 4), QTime(9, 4, 0, 5)), QStringLiteral("Disconnected.")},
              {QDateTime(QDate(2026, 3, 4), QTime(8, 59, 59, 999)), QStringLiteral("Broadcast POST FAILED ❌")}};
    NetworkVerdictInputs in;
    in.drops = 3;
    in.level = 2;
    in.state = State::connected;
    in.uptime = seconds(61);
    s.verdict = networkVerdict(in);
    // Compared as a whole, so indents, blank lines and the last newline are part of the format.
    // The connection id was not set above and must read "not available".
    const QString expected = QStringLiteral(
        "Corvane network health\n"
        "Captured 2026-03-04T09:05:07.042\n"
        "\n"
        "Your network is dropping this device on and off. Signals are still arriving, but the connection is not "
        "steady.\n"
        "Steady for 1 minute. 3 drops since the app started.\n"
        "\n"
        "CONNECTION\n"
        "  state: connected\n"
        "  instability level: 2 of 5\n"
        "  drops this session: 3\n"
        "  long outage active: false\n"
        "  outage timer armed: true\n"
        "\n"
        "IDENTITY\n"
        "  device: dev-1\n"
        "  account: acc-9\n"
        "  connection: not available\n"
        "  tenant: corvane\n"
        "\n"
        "DIAGNOSTIC LINES\n"
        "  offered: 420\n"
        "  retained: 300 of 301 accepted\n"
        "  overflowed: true\n"
        "\n"
        "LOG (newest first, as shown on screen)\n"
        "  2026-03-04T09:04:00.005  Disconnected.\n"
        "  2026-03-04T08:59:59.999  Broadcast POST FAILED ❌\n");
    EXPECT_EQ(buildReport(s), expected);
    // With accepted equal to retained nothing was pushed out, so the flag turns false: the edge
    // lies at 301 against 300.
    s.accepted = 300;
    EXPECT_TRUE(buildReport(s).contains(QStringLiteral("  overflowed: false\n")));
    // Row 3 is the same overflow fact as in the report, worded yes or no on the card instead of
    // true or false.
    EXPECT_EQ(diagnosticRows(s)[3].second, QStringLiteral("no"));
    s.accepted = 301;
    EXPECT_EQ(diagnosticRows(s)[3].second, QStringLiteral("yes"));
}

TEST(HealthCards, LanRowsByState) {
    using corvane::services::LanPeer;
    const QDateTime seen(QDate(2026, 3, 4), QTime(10, 1, 2));
    LanSnapshot lan;
    // A default snapshot has no transport and gives one row in place of the full card.
    EXPECT_EQ(lanRows(lan),
              (QList<HealthRow>{{QStringLiteral("LAN path"), QStringLiteral("not active on this device")}}));
    lan.hasTransport = true;
    // Held out of order here, yet the row must list them ascending as "1, 3".
    lan.keyIds = {3, 1};
    lan.peers = {LanPeer{QStringLiteral("192.0.2.7"), {}, seen}, LanPeer{QStringLiteral("192.0.2.8"), {}, seen},
                 LanPeer{QStringLiteral("192.0.2.9"), {}, seen}};
    // The first peer is connected, the second connected but untrusted, and the third merely seen,
    // which gives the three wordings below. "Connected" counts the untrusted peer too, hence 2.
    lan.connected = {QStringLiteral("192.0.2.7"), QStringLiteral("192.0.2.8")};
    lan.untrusted = {QStringLiteral("192.0.2.8")};
    lan.otherKeyFrames = 2;
    const QList<HealthRow> expected{
        {QStringLiteral("Listening on"), QStringLiteral("49374")},
        {QStringLiteral("Keys held"), QStringLiteral("1, 3")},
        {QStringLiteral("Frames on another key"), QStringLiteral("2")},
        {QStringLiteral("Peers discovered"), QStringLiteral("3")},
        {QStringLiteral("Connected"), QStringLiteral("2")},
        {QStringLiteral("Not trusted"), QStringLiteral("1")},
        {QStringLiteral("192.0.2.7"), QStringLiteral("connected - 10:01:02")},
        {QStringLiteral("192.0.2.8"), QStringLiteral("reachable, not trusted - 10:01:02")},
        {QStringLiteral("192.0.2.9"), QStringLiteral("seen - 10:01:02")},
    };
    EXPECT_EQ(lanRows(lan), expected);
    EXPECT_EQ(lanNotes(lan).size(), 2);
    // Off on this device: no per-peer rows even with peers, and the off note first.
    lan.offOnDevice = true;
    const auto off = lanRows(lan);
    EXPECT_EQ(off.last(), qMakePair(QStringLiteral("State"), QStringLiteral("turned off on this device")));
    // The six summary rows stay and one State row takes the place of the three peer rows.
    EXPECT_EQ(off.size(), 7);
    EXPECT_EQ(corvane::ui::textPixels(lanNotes(lan).first().style), 13);
    LanSnapshot alone;
    // A transport with no keys and no peers: both gaps are spelled out in words, so the user does
    // not meet an empty value.
    alone.hasTransport = true;
    EXPECT_EQ(lanRows(alone)[1].second, QStringLiteral("none"));
    EXPECT_EQ(lanRows(alone).last().second, QStringLiteral("none seen, which is normal for one device"));
}
