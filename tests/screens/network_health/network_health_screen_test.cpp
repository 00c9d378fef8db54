// The network health screen as opened from the main screen: its verdict follows
// the link, its cards read the live objects, and Copy report reaches the clipboard.

#include "screens/network_health/network_health_screen.h"
#include "platform/unawaited_task.h"
#include "screens/network_health/verdict_block.h"
#include "services/page/page_service.h"
#include "services/stores/refusal_record_store.h"
#include "support/admin_screen_fixture.h"
#include "support/fake_clipboard.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/admin/admin_card.h"
#include "widgets/admin/admin_task.h"
#include "widgets/corv_button.h"

#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using State = services::PageConnectionState;

namespace {

// Opens the real screen over a live page service and checks what the user would see. The fixture
// supplies the preferences, service and window, while this struct adds a fake clipboard and a
// fixed clock, which open() passes in through NetworkHealthDeps. Published link states reach the
// cards at once, but the log and refusals wait for refresh(). Loading and copying finish later, so
// tests wait on a signal or a condition before they read the result.
struct NetworkHealthScreenTest : corvane::testing::AdminScreenFixture {
    corvane::testing::FakeClipboard clipboard;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(9, 30, 0));

    screens::NetworkHealthScreen* open(State state) {
        screens::NetworkHealthDeps deps;
        deps.prefs = &prefs;
        deps.clipboard = &clipboard;
        // Reads the member on each call, so the capture time in a report is the fixture's now and
        // not the real time.
        deps.clock = [this] { return now; };
        auto* screen = new screens::NetworkHealthScreen(*service, state, nullptr, deps);
        push(screen);
        return screen;
    }

    // Finds a row by its card's object name and its label. A missing card or row comes back as a
    // marker text, so the failed comparison says which lookup went wrong instead of crashing on a
    // null pointer.
    static QString rowValue(QWidget* screen, const char* card, const char* label) {
        auto* box = screen->findChild<widgets::AdminCard*>(QString::fromLatin1(card));
        if (!box) return QStringLiteral("<no card>");
        for (auto* row : box->findChildren<widgets::InfoRow*>())
            if (row->label() == QString::fromLatin1(label)) return row->value();
        return QStringLiteral("<no row>");
    }
};

TEST_F(NetworkHealthScreenTest, VerdictFollowsTheLinkAndIdentityWaitsForTheHub) {
    auto* screen = open(State::connected);
    auto* verdict = screen->findChild<screens::VerdictBlock*>(QStringLiteral("verdict"));
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->verdict().tone, screens::VerdictTone::good);
    EXPECT_EQ(rowValue(screen, "identityCard", "Connection"), QStringLiteral("not available"));
    EXPECT_EQ(rowValue(screen, "identityCard", "Device"), QStringLiteral("dev-1"));

    // No refresh follows: the verdict block found earlier must change in place as soon as the
    // state is published.
    service->events().publishConnectionState(State::disconnected);
    EXPECT_EQ(verdict->verdict().headline,
              QStringLiteral("This device is not connected. It cannot receive signals right now."));
    EXPECT_EQ(rowValue(screen, "connectionCard", "State"), QStringLiteral("disconnected"));
    EXPECT_EQ(rowValue(screen, "lanCard", "LAN path"), QStringLiteral("not active on this device"));
}

TEST_F(NetworkHealthScreenTest, LogAndRefusalsChangeOnlyOnRefresh) {
    service->diagnostics().offer(QStringLiteral("Disconnected."));
    auto* screen = open(State::connected);
    auto* log = screen->findChild<widgets::AdminCard*>(QStringLiteral("logCard"));
    EXPECT_EQ(log->titleLabel()->text(), QStringLiteral("Log (1 lines, newest first)"));
    // The first load of refusals has to finish before the spy below is made. Otherwise its signal
    // could be taken for the one that refresh() causes.
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>(QStringLiteral("refusalsEmpty")); }));

    // The same text again: repeated lines are kept apart, so the title goes from 1 to 2 after the
    // refresh.
    service->diagnostics().offer(QStringLiteral("Disconnected."));
    services::RefusalRecordStore(prefs).record(QStringLiteral("acc"), QStringLiteral("B"), QStringLiteral("A"),
                                               services::RefusalKind::mismatch, QStringLiteral("sig-1"));
    // Both the new line and the new refusal are already stored here, so an unchanged title shows
    // that the card holds a snapshot.
    EXPECT_EQ(log->titleLabel()->text(), QStringLiteral("Log (1 lines, newest first)"));
    QSignalSpy loaded(screen, &screens::NetworkHealthScreen::refusalsLoaded);
    screen->refresh();
    ASSERT_TRUE(corvane::testing::waitForCount(loaded, 1));
    EXPECT_EQ(log->titleLabel()->text(), QStringLiteral("Log (2 lines, newest first)"));
    EXPECT_EQ(rowValue(screen, "refusalCard", "Total"), QStringLiteral("1"));
    // The stored refusal is a mismatch, which counts as refused and not as a casing difference.
    EXPECT_EQ(rowValue(screen, "refusalCard", "In window"), QStringLiteral("0 casing, 1 refused"));
}

TEST_F(NetworkHealthScreenTest, CopyReportReachesTheClipboardWithANote) {
    service->diagnostics().offer(QStringLiteral("Disconnected."));
    auto* screen = open(State::connected);
    // Connected before the click, so a copy that finishes quickly is not missed.
    QSignalSpy copied(screen, &screens::NetworkHealthScreen::reportCopied);
    QTest::mouseClick(screen->findChild<widgets::CorvButton*>(QStringLiteral("copyReport")), Qt::LeftButton);
    ASSERT_TRUE(corvane::testing::waitForCount(copied, 1));
    ASSERT_EQ(clipboard.writes.size(), 1);
    // The report is built a second time for this comparison, which works because the fixed clock
    // gives both the same capture time.
    EXPECT_EQ(clipboard.writes[0], screen->buildReport());
    EXPECT_TRUE(
        clipboard.writes[0].startsWith(QStringLiteral("Corvane network health\nCaptured 2026-03-04T09:30:00.000\n")));
    EXPECT_TRUE(clipboard.writes[0].endsWith(QStringLiteral("Disconnected.\n")));
    ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == QStringLiteral("Network health report copied"); }));
}

TEST_F(NetworkHealthScreenTest, AFailedClipboardWriteShowsNoNote) {
    clipboard.fails = true;
    auto* screen = open(State::connected);
    QSignalSpy copied(screen, &screens::NetworkHealthScreen::reportCopied);
    // Starts the copy directly and not through the button. reportCopied is emitted on failure too,
    // with false as its argument, so the wait ends either way.
    corvane::platform::startUnawaited(screen->copy(), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(copied, 1));
    EXPECT_FALSE(copied.first().first().toBool());
    // Lets pending work run first, since a note that shows up late would otherwise go unnoticed.
    corvane::testing::settle();
    EXPECT_FALSE(messenger->isShowing());
}

TEST_F(NetworkHealthScreenTest, LanOptionOffIsReadOnOpening) {
    // Written before the screen exists, because the test is about the value found on opening.
    ASSERT_TRUE(prefs.write(QStringLiteral("lan_enabled_v1"), platform::PreferenceValue(false)).ok());
    auto* screen = open(State::connected);
    // The option is not read by the time open() returns for certain, so the snapshot is polled
    // until it shows it.
    EXPECT_TRUE(waitUntil([&] { return screen->lanSnapshot().offOnDevice; }));
}

}  // namespace
