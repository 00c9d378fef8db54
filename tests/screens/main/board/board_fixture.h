/*
 * Extends PageFixture so that a test can build a board pane, or one of its controllers, without
 * wiring it by hand. The functions that return deps hand out raw pointers to objects the fixture
 * holds, so whatever is built from them has to be destroyed before TearDown runs here. SetUp
 * selects the master channel for this device, while giveLayoutButtons() is left to the test, which
 * may want to open the board without buttons first. What was sent is read back from the commands
 * the backend recorded.
 */
#pragma once

// The board's controllers and pane on the test office of the local backend
// (127.0.0.1, in-process): a layout with buttons, this device's selected
// channels, retry timers on a hand-moved clock and a snack-bar host.

#include "screens/main/board/board_pane.h"
#include "services/cloud/backend_refusal.h"
#include "services/device/device_store.h"
#include "services/page/page_fixture.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"

#include <QWidget>

#include <memory>

namespace corvane::testing {

struct BoardFixture : PageFixture {
    const QString kMaster = QString::fromLatin1(TestOffice::masterA);
    const QString kLayoutA = QString::fromLatin1(TestOffice::layoutA);
    std::shared_ptr<ManualTimerSource> timers;
    std::unique_ptr<services::BackendRefusal> refusal;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ui::SnackBarMessenger> messenger;

    void SetUp() override {
        PageFixture::SetUp();
        timers = std::make_shared<ManualTimerSource>();
        refusal = std::make_unique<services::BackendRefusal>();
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
        // Both durations are zero, so that tests do not have to sit out the timing of the bars.
        messenger = std::make_unique<ui::SnackBarMessenger>(
            host.get(), ui::SnackBarTimings{std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        selectChannels({kMaster});
    }

    void TearDown() override {
        // The messenger was built on the host widget and therefore goes before it.
        messenger.reset();
        host.reset();
        PageFixture::TearDown();
    }

    // A failed ASSERT in here leaves only this function: the test is marked as failed but its body
    // goes on. The same holds for giveLayoutButtons().
    void selectChannels(const QStringList& ids) {
        services::DeviceStore store(prefs);
        const platform::PrefStatus status = corvane::testing::awaitTask(store.setSelectedChannels(ids));
        ASSERT_TRUE(status.ok());
    }

    // A set of buttons with optional sounds ("none" without).
    static models::LayoutItemSet setOf(const QString& name, const QStringList& labels, const QStringList& sounds = {}) {
        QList<models::LayoutItem> items;
        // The sounds may be fewer than the labels, as value() falls back to "none". What has three
        // labels and no sounds, so its three items all get "none".
        for (int i = 0; i < labels.size(); ++i)
            items.append(models::LayoutItem(labels[i], i, sounds.value(i, QStringLiteral("none"))));
        return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
    }

    // Who, What and Where: the office board the tests pick from.
    static QList<models::LayoutItemSet> officeSets() {
        // Tests address the buttons by set and item index: {2, 1} is Room 2 with sound "8". The
        // third What label is a single blank, which the send tests use to show that blank picks
        // are left out.
        return {
            setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Lee"), QStringLiteral("Nurse")}, {"2", "3"}),
            setOf(QStringLiteral("What"), {QStringLiteral("Please come"), QStringLiteral("Call"), QStringLiteral(" ")}),
            setOf(QStringLiteral("Where"), {QStringLiteral("Room 1"), QStringLiteral("Room 2")}, {"7", "8"})};
    }

    void giveLayoutButtons(const QList<models::LayoutItemSet>& sets = officeSets()) {
        ASSERT_TRUE(corvane::testing::awaitTask(
            service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), kLayoutA, sets)));
        // Without this the next load could still be given the layout kept from before the change.
        service->layouts().invalidateChannelCache();
    }

    screens::MainLayoutDeps layoutDeps(bool startedWithoutCloud = false) {
        screens::MainLayoutDeps deps;
        deps.page = service.get();
        deps.prefs = &prefs;
        deps.refusal = refusal.get();
        deps.startedWithoutCloud = startedWithoutCloud;
        deps.timers = timers;
        return deps;
    }

    screens::BoardSendDeps sendDeps() {
        screens::BoardSendDeps deps;
        deps.page = service.get();
        deps.messenger = messenger.get();
        return deps;
    }

    screens::BoardPaneDeps paneDeps(bool startedWithoutCloud = false) {
        screens::BoardPaneDeps deps;
        deps.layout = layoutDeps(startedWithoutCloud);
        deps.send = sendDeps();
        return deps;
    }

    // Waits until the send controller has no send in flight.
    static bool waitSent(screens::BoardSendController& sender) {
        return waitUntil([&] { return !sender.sending(); });
    }

    // Empty if no page was posted. Each attempt is a command of its own, so after repeated posts
    // this is the last of them.
    std::optional<models::Json> lastBroadcast() const {
        const auto sent = commands(QStringLiteral("BroadcastSignal"));
        if (sent.isEmpty()) return std::nullopt;
        return bodyOf(sent.last());
    }
};

}  // namespace corvane::testing
