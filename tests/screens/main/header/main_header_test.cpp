/*
 * Checks the header of the main screen on two levels. Plain functions that turn state into text
 * and colour role are run through tables, while the widgets are driven on a whole screen by
 * publishing service events or by clicking. Channel choices are followed all the way round: from a
 * dialog, through the page service, to the commands the test backend recorded, and back to the
 * text the user sees. Where a test must show that nothing was sent, it lets the event loop settle
 * before counting, because a late command would otherwise be missed.
 */
#include "screens/main/header/main_header.h"

#include "platform/unawaited_task.h"
#include "screens/main/header/channel_switcher.h"
#include "screens/main/header/channels/listen_channels_dialog.h"
#include "screens/main/header/channels/send_channel_picker.h"
#include "screens/main/header/connection_indicator.h"
#include "screens/main/header/context_indicator.h"
#include "screens/main/header/sound_chip.h"
#include "screens/main/main_screen.h"
#include "services/alerts/audio_primer.h"
#include "services/device/device_options_service.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using backend::testing::TestOffice;
using services::PageConnectionState;
using Role = screens::ConnectionLook::Role;

namespace {

using MainHeaderTest = corvane::testing::MainScreenFixture;

const QString kUserChannel = QString::fromLatin1(TestOffice::userChannelA);

// The order of the rules matters when several apply. Reconnecting at level 1 with an outage reads
// Disconnected, since the outage wins, while connected at level 2 with an outage is still only
// Unstable.
TEST(ConnectionLook, FollowsTheFirstMatchingRow) {
    struct Row {
        PageConnectionState state;
        int level;
        bool outage;
        const char* text;
        Role role;
        bool loud;
    };
    // The level counts only while connected: 1 is Connected, 2 and 3 are Unstable as a warning, 4
    // is Unstable as bad. Connecting at level 4 therefore still reads Connecting, and stays quiet.
    const Row rows[] = {
        {PageConnectionState::failed, 0, false, "Disconnected", Role::bad, true},
        {PageConnectionState::disconnected, 5, true, "Disconnected", Role::bad, true},
        {PageConnectionState::reconnecting, 1, true, "Disconnected", Role::bad, true},
        {PageConnectionState::reconnecting, 5, false, "Reconnecting", Role::warning, true},
        {PageConnectionState::connected, 4, false, "Unstable", Role::bad, true},
        {PageConnectionState::connected, 3, false, "Unstable", Role::warning, true},
        {PageConnectionState::connected, 2, true, "Unstable", Role::warning, true},
        {PageConnectionState::connected, 1, false, "Connected", Role::good, false},
        {PageConnectionState::connecting, 4, false, "Connecting", Role::warning, false},
        {PageConnectionState::idle, 0, false, "Idle", Role::idle, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(services::toText(row.state).toStdString() + " level " + std::to_string(row.level));
        const auto look = screens::connectionLookFor(row.state, row.level, row.outage);
        EXPECT_EQ(look.text, QString::fromLatin1(row.text));
        EXPECT_EQ(look.role, row.role);
        EXPECT_EQ(look.loud, row.loud);
    }
}

// A sender wins over the send channel, so with both given the text names the sender and the
// channel is left out.
TEST(ContextLook, SaysWherePagesGoOrWhoSentTheShownOne) {
    struct Row {
        std::optional<QString> sender;
        std::optional<QString> channel;
        bool narrow;
        QString text;
        bool incoming;
    };
    // Narrow drops the words in front and keeps the name. The text for no channel has no name to
    // fall back on, so it is the same at both widths. The arrow appears only on the texts that are
    // not incoming.
    const Row rows[] = {
        {std::nullopt, std::nullopt, false, QStringLiteral("No send channel  ▾"), false},
        {std::nullopt, std::nullopt, true, QStringLiteral("No send channel  ▾"), false},
        {std::nullopt, QStringLiteral("Front"), false, QStringLiteral("Sending on: Front  ▾"), false},
        {std::nullopt, QStringLiteral("Front"), true, QStringLiteral("Front  ▾"), false},
        {QStringLiteral("Room 2 PC"), QStringLiteral("Front"), false, QStringLiteral("Received from: Room 2 PC"), true},
        {QStringLiteral("Room 2 PC"), std::nullopt, true, QStringLiteral("Room 2 PC"), true},
    };
    for (const Row& row : rows) {
        const auto look = screens::contextLookFor(row.sender, row.channel, row.narrow);
        EXPECT_EQ(look.text, row.text);
        EXPECT_EQ(look.incoming, row.incoming);
    }
    EXPECT_EQ(screens::channelSwitcherText({}), QStringLiteral("No channels"));
    EXPECT_EQ(screens::channelSwitcherText({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A, B"));
}

TEST_F(MainHeaderTest, TheIndicatorFollowsTheServiceStreams) {
    open(true);
    auto* indicator = screen->header()->connectionIndicator();
    EXPECT_EQ(indicator->look().text, QStringLiteral("Idle"));
    EXPECT_FALSE(indicator->look().loud);

    struct Step {
        std::function<void()> event;
        const char* text;
        Role role;
        bool loud;
    };
    // The steps form one run and cannot be reordered, because each starts from the state the last
    // one left. The levels 3 and 4 build on the connected state, and the advance of the clock
    // turns the Reconnecting before it into Disconnected with no new state published.
    const Step steps[] = {
        {[this] { pageService->events().publishConnectionState(PageConnectionState::connecting); }, "Connecting",
         Role::warning, false},
        {[this] { pageService->events().publishConnectionState(PageConnectionState::connected); }, "Connected",
         Role::good, false},
        {[this] { dropHubUntilLevel(3); }, "Unstable", Role::warning, true},
        {[this] { dropHubUntilLevel(4); }, "Unstable", Role::bad, true},
        {[this] { pageService->events().publishConnectionState(PageConnectionState::reconnecting); }, "Reconnecting",
         Role::warning, true},
        // A minute without a connect.
        {[this] { timers->advance(60'000); }, "Disconnected", Role::bad, true},
        {[this] { pageService->events().publishConnectionState(PageConnectionState::failed); }, "Disconnected",
         Role::bad, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        step.event();
        // Read straight after the event with no wait, so the indicator has to follow the service
        // within the same call.
        EXPECT_EQ(indicator->look().text, QString::fromLatin1(step.text));
        EXPECT_EQ(indicator->look().role, step.role);
        EXPECT_EQ(indicator->look().loud, step.loud);
    }
}

TEST_F(MainHeaderTest, TheContextIndicatorOpensThePickerUnlessBusy) {
    open();
    auto* context = screen->header()->contextIndicator();
    // The expected name is asked of the service, so the test does not depend on which channel the
    // fixture picked for sending.
    const QString sendName = pageService->channelName(pageService->sendChannelId().value_or(QString()));
    EXPECT_EQ(context->look().text, QStringLiteral("Sending on: ") + sendName + QStringLiteral("  ▾"));
    EXPECT_TRUE(context->isTappable());
    screen->header()->setSendChannelBusy(true);
    EXPECT_FALSE(context->isTappable());
    QSignalSpy taps(context, &screens::ContextIndicator::tapped);
    QTest::mouseClick(context, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 0);
    screen->header()->setSendChannelBusy(false);
    // The same click as before, now with busy off. It shows that the earlier count of 0 came from
    // the busy state and not from a click that missed.
    QTest::mouseClick(context, Qt::LeftButton);
    EXPECT_EQ(taps.count(), 1);
}

TEST_F(MainHeaderTest, ASwitcherWithNoVisibleChannelSaysSoAndHidesOnRequest) {
    open();
    auto* switcher = screen->header()->channelSwitcher();
    // The live list is emptied and every selected channel is noted as deleted, so neither source
    // leaves a channel to name. The publish afterwards is what tells the switcher to read again.
    pageService->channels().setLiveChannels({});
    for (const QString& id : pageService->session().selectedChannels()) pageService->channels().noteDeleted(id);
    pageService->events().publishChannelUpdates();
    EXPECT_EQ(switcher->text(), QStringLiteral("No channels"));
    ASSERT_TRUE(corvane::testing::awaitTask(
        screen->state().deviceOptions().set(&models::DeviceOptions::channelSwitcherHidden, true)));
    // isHidden() asks whether the switcher itself was hidden, whereas isVisible() would also be
    // false because of a parent that is not shown.
    EXPECT_TRUE(switcher->isHidden());
}

TEST_F(MainHeaderTest, TheSoundChipShowsOnlyWhileTheProbeIsLocked) {
    open();
    auto* chip = screen->header()->soundChip();
    // The failure and the success are reported to the primer directly, with no sound played. The
    // chip follows a moment later, hence the waits.
    screen->primer().noteAlertFailed();
    ASSERT_TRUE(waitUntil([&] { return !chip->isHidden(); }));
    EXPECT_EQ(chip->toolTip(), screens::SoundChip::hint());
    screen->primer().noteAlertSucceeded();
    ASSERT_TRUE(waitUntil([&] { return chip->isHidden(); }));
}

TEST_F(MainHeaderTest, TheSoundChipFollowsThePlayersOutputAwayAndBack) {
    open();
    auto* chip = screen->header()->soundChip();
    // The screen hands out its player by a general type, and only the fake lets the test announce
    // an output change. The ASSERT stops the test if the fixture ever supplies another player.
    auto* player = dynamic_cast<corvane::testing::FakeAlertPlayer*>(&screen->audioPlayer());
    ASSERT_NE(player, nullptr);
    player->outputChanged(false);
    ASSERT_TRUE(waitUntil([&] { return !chip->isHidden(); }));
    player->outputChanged(true);
    ASSERT_TRUE(waitUntil([&] { return chip->isHidden(); }));
}

TEST_F(MainHeaderTest, ListeningChannelsRoundTripsThroughTheBackend) {
    open();
    // Counts by message name, because other commands go to the same path and must not disturb the
    // result.
    auto selects = [this] {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == u"SelectDeviceChannels") ++n;
        return n;
    };
    struct Row {
        const char* name;
        bool apply;
        int commands;
        bool userSelected;
    };
    // Cancel has to come first: it expects the user channel to be unselected, which no longer
    // holds once the second row has applied it.
    const Row rows[] = {{"cancel changes nothing", false, 0, false}, {"apply", true, 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row counts from zero, so the 1 expected for apply is that row's own command.
        backend->clearRequests();
        QTest::mouseClick(screen->header()->channelSwitcher(), Qt::LeftButton);
        screens::ListenChannelsDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = screen->findChild<screens::ListenChannelsDialog*>()); }));
        ASSERT_FALSE(dialog->pinnedItems().isEmpty());
        // Pinned channels are ticked and their rows disabled, so the user cannot stop listening to
        // them from this dialog.
        for (const auto& pinned : dialog->pinnedItems()) {
            EXPECT_TRUE(dialog->checked().contains(pinned.channelId()));
            EXPECT_FALSE(dialog->rowFor(pinned.channelId())->isEnabled());
        }
        QCheckBox* user = dialog->rowFor(kUserChannel);
        ASSERT_NE(user, nullptr);
        // The box is ticked in both rows and only the button differs, so the cancel row also shows
        // that ticking alone sends nothing.
        user->setChecked(true);
        auto* button = dialog->findChild<widgets::CorvButton*>(row.apply ? QStringLiteral("listen-apply")
                                                                         : QStringLiteral("listen-cancel"));
        QTest::mouseClick(button, Qt::LeftButton);
        // Only apply has a command to wait for. For cancel the expected count of 0 is true from
        // the start, so the settle below is what gives a stray command time to show up.
        if (row.apply) {
            ASSERT_TRUE(waitUntil([&] { return selects() == row.commands; }));
        }
        ASSERT_TRUE(waitUntil([&] { return !screen->findChild<screens::ListenChannelsDialog*>(); }));
        ASSERT_TRUE(corvane::testing::settle());
        EXPECT_EQ(selects(), row.commands);
        EXPECT_EQ(pageService->session().isSelected(kUserChannel), row.userSelected);
    }
    EXPECT_TRUE(screen->header()->channelSwitcher()->text().contains(pageService->channelName(kUserChannel)));
}

TEST_F(MainHeaderTest, WithNothingToSendOnThePickerSaysWhy) {
    open();
    const QStringList selected = pageService->session().selectedChannels();
    for (const QString& id : selected) pageService->channels().noteDeleted(id);
    // This can be awaited directly because no picker opens: the task ends once the message is
    // shown. The tests that do get a picker start the same call unawaited.
    corvane::testing::awaitTask(screen->header()->openSendChannelPicker());
    EXPECT_EQ(messenger->currentText(),
              QStringLiteral("No channels available to send on. Pick one under “Listen on channels”."));
    EXPECT_EQ(screen->findChild<screens::SendChannelPicker*>(), nullptr);
}

TEST(SendChannelPicker, OffersSetOnlyOnceAChannelIsChosen) {
    screens::SendChannelPicker picker({{QStringLiteral("a"), QStringLiteral("Front")}}, std::nullopt);
    // The picker is never shown here, so isVisible() would be false either way. isVisibleTo()
    // tells whether the button would appear if the picker did.
    EXPECT_FALSE(picker.setButton()->isVisibleTo(&picker));
    picker.choose(QStringLiteral("a"));
    EXPECT_TRUE(picker.setButton()->isVisibleTo(&picker));
    EXPECT_EQ(picker.chosen(), QStringLiteral("a"));
}

TEST_F(MainHeaderTest, ChoosingTheSendChannelTellsTheBackendAndSaysSo) {
    open();
    // The channel is selected for listening first, so that the picker has it to offer.
    ASSERT_TRUE(corvane::testing::awaitTask(pageService->selectChannels(corvane::testing::testPass(), {kUserChannel})));
    auto activeCommands = [this] {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == u"SetActiveChannel") ++n;
        return n;
    };
    // Started without waiting, since the task goes on while the picker is open and the test has to
    // choose and click in the meantime.
    platform::startUnawaited(screen->header()->openSendChannelPicker(), QStringLiteral("test"));
    screens::SendChannelPicker* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = screen->findChild<screens::SendChannelPicker*>()); }));
    picker->choose(kUserChannel);
    EXPECT_TRUE(picker->setButton()->isVisibleTo(picker));
    QTest::mouseClick(picker->setButton(), Qt::LeftButton);
    // Both conditions are needed: the backend can have recorded the command while the header is
    // still busy finishing the change.
    ASSERT_TRUE(waitUntil([&] { return activeCommands() == 1 && !screen->header()->sendChannelBusy(); }));
    EXPECT_EQ(pageService->sendChannelId(), kUserChannel);
    // Waits on the opening words only and compares the whole text afterwards, so a wrong channel
    // name fails with both texts shown and not as a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return messenger->currentText().startsWith(QStringLiteral("Sending on “")); }));
    EXPECT_EQ(messenger->currentText(),
              QStringLiteral("Sending on “") + pageService->channelName(kUserChannel) + QStringLiteral("”"));

    // Choosing the channel that already is the send channel sends nothing.
    ASSERT_TRUE(waitUntil([&] { return !screen->findChild<screens::SendChannelPicker*>(); }));
    platform::startUnawaited(screen->header()->openSendChannelPicker(), QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return (picker = screen->findChild<screens::SendChannelPicker*>()); }));
    // Set is clicked without a call to choose(), so what goes through is the choice the picker
    // opened with.
    QTest::mouseClick(picker->setButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->findChild<screens::SendChannelPicker*>(); }));
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_FALSE(screen->header()->sendChannelBusy()) << "no change under way";
    // The requests were not cleared in between, so the 1 is still the command of the first round
    // and a second one would make it 2.
    EXPECT_EQ(activeCommands(), 1);
}

}  // namespace
