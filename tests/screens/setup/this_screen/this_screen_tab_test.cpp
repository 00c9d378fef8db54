/*
 * Drives the device settings tab inside a full setup screen, with preferences kept in memory so
 * that each write can be counted. One group of tests calls the settings handlers or clicks their
 * widgets, then checks the option at once and the stored write after a wait, because the write
 * arrives later than the shown value. A second group builds the whole application around the
 * screen, since a theme tile acts on the application's pack as well as on the stored sound pack.
 * Tests clear the write log just before the action they measure, and call settle before claiming
 * that something did not happen.
 */
#include "screens/setup/this_screen/this_screen_tab.h"
#include "models/core/sound_ids.h"
#include "screens/corv_demo_app.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/setup_frame.h"
#include "screens/setup/this_screen/device_sections.h"
#include "screens/setup/this_screen/theme_card.h"
#include "services/device/pack_stores.h"
#include "services/page/page_service.h"
#include "support/accessible_controls.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "widgets/rooms/room_state_card.h"
#include "widgets/setup/setup_cards.h"

#include <QSlider>
#include <QTest>

namespace corvane::testing {

using models::DeviceOptions;
using screens::setup::DeviceSettings;
using screens::setup::ThisScreenTab;

namespace {

// Counts how often "set <key>" stands in the write log. Storing the same value twice counts as
// two, which lets a test tell a repeated write from a skipped one.
int writesOf(const platform::MemoryPreferenceStore& prefs, const QString& key) {
    return int(prefs.writeLog().count(QStringLiteral("set ") + key));
}

}  // namespace

// The tab is reached through the fixture's current screen on each call, so tab() may be used only
// after open() and before that screen is popped.
struct ThisScreenTabTest : SetupFixture {
    ThisScreenTab& tab() { return screen->thisScreen(); }
};

// Runs every handler in one open screen and checks three things per case: the option changes
// before any waiting, its own key is written exactly once, and no key of another case is touched.
TEST_F(ThisScreenTabTest, EachHandlerShowsTheValueAtOnceAndWritesItOnce) {
    // One row ties a preference key to the call that should write it and to a test of the
    // resulting option. Where the call sets a flag to false, shown negates it, so true means "the
    // new value is visible" in every row.
    struct Case {
        const char* key;
        std::function<void(DeviceSettings&)> change;
        std::function<bool(const DeviceOptions&)> shown;
    };
    const Case cases[] = {
        {"simple_mode_v1", [](auto& t) { t.setFlag(&DeviceOptions::simpleMode, true, "Simple mode"); },
         [](auto& o) { return o.simpleMode; }},
        {"room_cards_on_main_v1",
         [](auto& t) { t.setFlag(&DeviceOptions::roomCardsOnMain, true, "Room cards on main"); },
         [](auto& o) { return o.roomCardsOnMain; }},
        {"room_card_last_signal_v1",
         [](auto& t) { t.setFlag(&DeviceOptions::roomCardShowLastSignal, true, "Room card last signal"); },
         [](auto& o) { return o.roomCardShowLastSignal; }},
        {"quick_replies_shown_v1",
         [](auto& t) { t.setFlag(&DeviceOptions::quickRepliesShown, false, "Quick replies shown"); },
         [](auto& o) { return !o.quickRepliesShown; }},
        {"emergency_button_hidden_v1",
         [](auto& t) { t.setFlag(&DeviceOptions::emergencyHidden, true, "Emergency hidden"); },
         [](auto& o) { return o.emergencyHidden; }},
        {"screen_awake_v1", [](auto& t) { t.setFlag(&DeviceOptions::screenAwake, false, "Screen awake"); },
         [](auto& o) { return !o.screenAwake; }},
        {"notification_show_message_v1",
         [](auto& t) { t.setFlag(&DeviceOptions::notificationShowMessage, false, "Notification message"); },
         [](auto& o) { return !o.notificationShowMessage; }},
        {"window_bring_to_front_v1", [](auto& t) { t.setFlag(&DeviceOptions::bringToFront, true, "Bring to front"); },
         [](auto& o) { return o.bringToFront; }},
        {"window_mini_after_send_v1",
         [](auto& t) { t.setFlag(&DeviceOptions::miniAfterSend, false, "Mini after send"); },
         [](auto& o) { return !o.miniAfterSend; }},
        {"alert_sound_muted_v1", [](auto& t) { t.setFlag(&DeviceOptions::alertSoundMuted, true, "Alert muted"); },
         [](auto& o) { return o.alertSoundMuted; }},
        {"alert_repeat_v1", [](auto& t) { t.setFlag(&DeviceOptions::alertRepeat, true, "Alert repeat"); },
         [](auto& o) { return o.alertRepeat; }},
        {"alert_button_sounds_only_v1",
         [](auto& t) { t.setFlag(&DeviceOptions::buttonSoundsOnly, true, "Button sounds only"); },
         [](auto& o) { return o.buttonSoundsOnly; }},
        {"recent_strip_text_size_v1", [](auto& t) { t.pickStripTextSize(models::StripTextSize::large); },
         [](auto& o) { return o.stripTextSize == models::StripTextSize::large; }},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Earlier cases have already written their keys, so without this the zero checks below
        // would count those older writes.
        prefs.clearWriteLog();
        c.change(tab().settings());
        // Shown before any wait.
        EXPECT_TRUE(c.shown(tab().settings().options()));
        EXPECT_TRUE(waitUntil([&] { return writesOf(prefs, QString::fromLatin1(c.key)) == 1; }));
        // The wait above ends at the first matching write. Settling gives a stray write to another
        // key time to land before the loop looks for it.
        corvane::testing::settle();
        // No other option was written.
        for (const Case& other : cases) {
            // Compares pointers, not text. Both come from the same array, so equal pointers mean
            // the same row.
            if (other.key != c.key) {
                EXPECT_EQ(writesOf(prefs, QString::fromLatin1(other.key)), 0) << other.key;
            }
        }
    }
    // Each value survives a new screen: it was stored on this device.
    navigator->pop();
    // The popped screen is destroyed some time after pop(), and the fixture's pointer turns null
    // only then. Opening earlier could leave the old screen's options in view and prove nothing
    // about storage.
    ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
    open();
    EXPECT_TRUE(waitUntil([&] {
        // The options are fetched anew on each poll, because the new screen loads them from the
        // preferences after it has opened.
        const DeviceOptions& o = tab().settings().options();
        return o.simpleMode && o.bringToFront && !o.miniAfterSend && o.alertRepeat &&
               o.stripTextSize == models::StripTextSize::large;
    }));
}

// The cases above call the handlers directly; this one clicks the real checkbox, so it also covers
// the connection from widget to handler and fails if that is dropped.
TEST_F(ThisScreenTabTest, TheCheckboxRowDrivesItsHandler) {
    open();
    auto* row = screen->findChild<widgets::SetupCheckRow*>(QStringLiteral("bring-to-front-check"));
    ASSERT_TRUE(row);
    prefs.clearWriteLog();
    row->box()->click();
    EXPECT_TRUE(tab().settings().options().bringToFront);
    EXPECT_TRUE(waitUntil([&] { return writesOf(prefs, QStringLiteral("window_bring_to_front_v1")) == 1; }));
}

// Two kinds of choice treat a repeated pick differently: the text size ignores a click on the size
// already in force, while the timer style stores its value on every click, even when nothing
// changes.
TEST_F(ThisScreenTabTest, TheShownTextSizeWritesNothingWhileTheChosenTimerStyleWritesAgain) {
    open();
    prefs.clearWriteLog();
    auto* normal = screen->findChild<screens::setup::StripSizeChip*>(QStringLiteral("strip-size-normal"));
    ASSERT_TRUE(normal);
    EXPECT_TRUE(normal->chosen());
    normal->click();
    auto* fill = screen->findChild<QAbstractButton*>(QStringLiteral("timer-style-fill"));
    ASSERT_TRUE(fill);
    fill->click();
    fill->click();
    EXPECT_TRUE(waitUntil([&] { return writesOf(prefs, QStringLiteral("room_card_timer_fill_v1")) == 2; }));
    // Reaching two writes does not show that there are only two. After settling, a third timer
    // write or a late text size write would appear in the counts below.
    corvane::testing::settle();
    EXPECT_EQ(writesOf(prefs, QStringLiteral("room_card_timer_fill_v1")), 2);
    EXPECT_EQ(writesOf(prefs, QStringLiteral("recent_strip_text_size_v1")), 0);
    EXPECT_TRUE(tab().settings().options().roomCardTimerFill);
}

// Each chip draws its label at the size it stands for, relative to 12 pixels: large is 12 × 1.3 =
// 15.6 and extra large is 12 × 1.48 = 17.76.
TEST_F(ThisScreenTabTest, TextSizeChipsAreDrawnAtTheStripFactors) {
    open();
    struct Case {
        const char* name;
        double pixels;
    };
    for (const Case c :
         {Case{"strip-size-normal", 12.0}, Case{"strip-size-large", 15.6}, Case{"strip-size-extraLarge", 17.76}}) {
        auto* chip = screen->findChild<screens::setup::StripSizeChip*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(chip) << c.name;
        // The sizes are products of floating point numbers, so they are compared within a tiny
        // tolerance and not for exact equality.
        EXPECT_NEAR(chip->labelPixels(), c.pixels, 1e-9) << c.name;
    }
}

// The samples show a fixed moment: four minutes gone out of ten leaves 6:00 on the countdown. The
// card must not tick, or the text would depend on how long the test takes to reach it.
TEST_F(ThisScreenTabTest, TimerSamplesStandFourMinutesIntoTenWhateverTheClock) {
    open();
    for (const char* name : {"timer-style-fill", "timer-style-bar"}) {
        auto* sample = screen->findChild<screens::setup::TimerStyleSample*>(QString::fromLatin1(name));
        ASSERT_TRUE(sample) << name;
        // The sample hands out its card as a more general type. The cast gives null if it is not a
        // real room card, so the test also proves that the sample uses the same widget as the
        // rooms.
        auto* card = qobject_cast<widgets::RoomStateCard*>(sample->card());
        ASSERT_TRUE(card);
        EXPECT_EQ(card->content().countdown, QStringLiteral("6:00")) << name;
        EXPECT_EQ(card->inputs().timerFill, sample->fill());
        EXPECT_FALSE(card->ticking());
    }
}

// Hiding the channel switcher narrows the selection to exactly the pinned channels. Showing it
// again does not bring the dropped channel back; the selection stays as it is.
TEST_F(ThisScreenTabTest, ListenToMainOnlyLeavesThePinnedChannelsAndOffChangesNothing) {
    open();
    services::Session& session = service->session();
    const QStringList pinned = session.pinnedChannelIds();
    ASSERT_EQ(pinned.size(), 2);
    // Starts from the account's channel plus both pinned ones, so that there is one channel for
    // the toggle to remove.
    const QStringList three = {session.accountChannelId.value_or(QString()), pinned[0], pinned[1]};
    corvane::testing::awaitTask(service->selectChannels(corvane::testing::testPass(), three));
    ASSERT_TRUE(waitUntil([&] { return session.isSelected(three[0]); }));
    // If the selection already equalled the pinned set, the wait after the toggle would pass
    // without the toggle doing anything.
    ASSERT_NE(session.selectionSet(), QSet<QString>(pinned.begin(), pinned.end()));
    tab().settings().toggleChannelSwitcherHidden(true);
    EXPECT_TRUE(waitUntil([&] { return session.selectionSet() == QSet<QString>(pinned.begin(), pinned.end()); }));
    // Taken as a list, so the later comparison also catches a changed order. The wait above
    // compares sets because there only membership matters.
    const QStringList before = session.selectedChannels();
    tab().settings().toggleChannelSwitcherHidden(false);
    corvane::testing::settle();
    EXPECT_EQ(session.selectedChannels(), before);
    EXPECT_FALSE(tab().settings().options().channelSwitcherHidden);
}

// A drag stores every step it passes but plays a sound only when the handle is let go. Starting at
// 0.55 and ending at 1.0 in nine writes fits steps of 0.05, with the first write at 0.60.
TEST_F(ThisScreenTabTest, VolumeDragWritesEachStepAndPreviewsOnceOnRelease) {
    // Only observes the player. Ownership goes to the caller of the factory through the
    // unique_ptr, and the pointer stays null until the first preview asks for a player.
    FakeAlertPlayer* player = nullptr;
    int made = 0;
    // The callback changes the dependencies before the screen is built from them, which is how the
    // fake player takes the place of the real one.
    open(true, [&](screens::SetupScreenDeps& deps) {
        deps.makeAudioPlayer = [&] {
            auto p = std::make_unique<FakeAlertPlayer>();
            player = p.get();
            ++made;
            return p;
        };
    });
    auto* slider = screen->findChild<QSlider*>(QStringLiteral("alert-volume"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), screens::setup::stepOfVolume(0.55));
    prefs.clearWriteLog();
    // Holding the handle down makes the following value changes look like a drag. Qt signals the
    // release when it is set back to false, and that is what triggers the preview.
    slider->setSliderDown(true);
    // Begins one above the current value, because a slider reports no change when it is set to the
    // value it already has.
    for (int step = slider->value() + 1; step <= screens::setup::kVolumeSteps; ++step) slider->setValue(step);
    EXPECT_DOUBLE_EQ(tab().settings().options().alertVolume, 1.0);
    EXPECT_EQ(made, 0);  // nothing plays while dragging
    slider->setSliderDown(false);
    // The null check comes first since the player does not exist until the release has been
    // handled.
    EXPECT_TRUE(waitUntil([&] { return player && player->played.size() == 1; }));
    corvane::testing::settle();
    EXPECT_EQ(writesOf(prefs, QStringLiteral("alert_volume_v1")), 9);  // 60 % … 100 %
    EXPECT_EQ(player->played, QStringList{models::alertAssetFor(models::SoundPack::classic, 1)});
    EXPECT_TRUE(player->played.constFirst().endsWith(QStringLiteral("sound1.mp3")));
    EXPECT_DOUBLE_EQ(player->volume, 1.0);
    // A fresh store over the same preferences reads the value back, so this checks what was saved
    // and not merely what the open tab remembers.
    services::DeviceStore store(prefs);
    EXPECT_DOUBLE_EQ(corvane::testing::awaitTask(store.alertVolume()), 1.0);

    // A second preview keeps the one player and stops what still plays; the spa pack plays spa1.
    corvane::testing::awaitTask(tab().settings().pickSoundPack(models::SoundPack::spa));
    slider->setSliderDown(true);
    // Step 3 stands for a volume of 0.4, the value expected on the player at the end of this test.
    slider->setValue(3);
    slider->setSliderDown(false);
    EXPECT_TRUE(waitUntil([&] { return player->played.size() == 2; }));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(player->played.last().endsWith(QStringLiteral("spa1.mp3")));
    // Two previews have run and at least two stops are expected, which fits a stop ahead of each
    // one, so that a new sound does not overlap the last.
    EXPECT_GE(player->stops, 2);
    EXPECT_NEAR(player->volume, 0.4, 1e-9);
}

// Key presses move the slider without holding the handle, so no release marks the end. The preview
// has to wait until the presses pause, and three quick presses give one sound at the final volume.
TEST_F(ThisScreenTabTest, KeyPressesOnTheVolumePreviewOnceTheyStop) {
    FakeAlertPlayer* player = nullptr;
    open(true, [&](screens::SetupScreenDeps& deps) {
        deps.makeAudioPlayer = [&] {
            auto p = std::make_unique<FakeAlertPlayer>();
            player = p.get();
            return p;
        };
    });
    auto* slider = screen->findChild<QSlider*>(QStringLiteral("alert-volume"));
    ASSERT_TRUE(slider);
    // The starting value must lie at least three steps below the maximum, or the slider would stop
    // at its end and the sum below would not hold.
    const int from = slider->value();
    for (int i = 0; i < 3; ++i) QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), from + 3);
    EXPECT_TRUE(waitUntil([&] { return player && player->played.size() == 1; })) << "a change without a drag previews";
    corvane::testing::settle();
    ASSERT_TRUE(player);
    // The wait ends at the first sound. Only after settling does a count of one rule out a
    // separate preview for each press.
    EXPECT_EQ(player->played.size(), 1) << "once for the run of presses";
    EXPECT_NEAR(player->volume, screens::setup::volumeAtStep(from + 3), 1e-9);
}

// Muting suppresses the preview but not the setting: the new volume is stored, and not even a
// player is created.
TEST_F(ThisScreenTabTest, MutedVolumeDragStillStoresButPlaysNothing) {
    int made = 0;
    open(true, [&](screens::SetupScreenDeps& deps) {
        deps.makeAudioPlayer = [&] {
            ++made;
            return std::make_unique<FakeAlertPlayer>();
        };
    });
    tab().settings().setFlag(&DeviceOptions::alertSoundMuted, true, "Alert muted");
    auto* slider = screen->findChild<QSlider*>(QStringLiteral("alert-volume"));
    prefs.clearWriteLog();
    slider->setSliderDown(true);
    // One jump straight to step 10 is a single value change, hence the single write expected
    // below, unlike the drag that visits each step.
    slider->setValue(10);
    slider->setSliderDown(false);
    corvane::testing::settle();
    EXPECT_EQ(made, 0);
    EXPECT_EQ(writesOf(prefs, QStringLiteral("alert_volume_v1")), 1);
    EXPECT_DOUBLE_EQ(tab().settings().options().alertVolume, screens::setup::volumeAtStep(10));
}

// The classic pack is already in force, so picking it stores nothing. The task is awaited to its
// end, which is why the counts can be read at once without polling. The theme key must stay
// untouched by either pick.
TEST_F(ThisScreenTabTest, TheChosenSoundPackRowWritesNothingAndAnotherChangesOnlyThePack) {
    open();
    prefs.clearWriteLog();
    corvane::testing::awaitTask(tab().settings().pickSoundPack(models::SoundPack::classic));
    EXPECT_EQ(writesOf(prefs, QStringLiteral("sound_pack_v1")), 0);
    corvane::testing::awaitTask(tab().settings().pickSoundPack(models::SoundPack::spa));
    EXPECT_EQ(writesOf(prefs, QStringLiteral("sound_pack_v1")), 1);
    EXPECT_EQ(writesOf(prefs, QStringLiteral("theme_pack_v1")), 0);
    EXPECT_EQ(tab().settings().options().soundPack, models::SoundPack::spa);
}

// Opens the screen once with the desktop look and once with the touch look. The four sections
// exist in both and are hidden under touch, so finding them must succeed either way.
TEST_F(ThisScreenTabTest, TouchLookDropsTheFourWindowSections) {
    for (const bool touch : {false, true}) {
        // The inner lambda copies touch, because the screen may call it after this callback has
        // returned.
        open(true, [touch](screens::SetupScreenDeps& deps) { deps.touchLook = [touch] { return touch; }; });
        screen->chooseTab(screens::setup::SetupTab::thisScreen);
        for (const char* name : {"Screen sleep", "Desktop notifications", "Bring to front", "Mini window"}) {
            auto* section = screen->findChild<QWidget*>(QStringLiteral("device-section-") + QString::fromLatin1(name));
            ASSERT_TRUE(section) << name;
            // Visibility is asked relative to the tab, so the answer reflects the section's own
            // hiding and does not depend on whether the window is on screen.
            EXPECT_EQ(section->isVisibleTo(&tab()), !touch) << name;
        }
        EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("device-section-Alert sounds"))->isVisibleTo(&tab()));
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
    }
}

// The theme tiles go through the application's own pack setter.
struct ThemeTileTest : SetupFixture {
    std::unique_ptr<screens::CorvDemoApp> app;
    // The screen is handed to the application's navigator and goes away with it, so this is a
    // guarded pointer that turns null by itself.
    QPointer<screens::SetupScreen> setup;

    // Opens the setup screen inside a real application with a chosen theme and sound pack. The
    // sound pack is stored first so that the new screen loads it, and the final wait keeps a test
    // from clicking before that load is done.
    void openIn(models::ThemePack pack, models::SoundPack sounds) {
        services::SoundStore soundStore(prefs);
        ASSERT_TRUE(corvane::testing::awaitTask(soundStore.setPack(sounds)).ok());
        screens::AppServices services;
        services.preferences = &prefs;
        app = std::make_unique<screens::CorvDemoApp>(
            pack, services, [](const screens::AppServices&, const screens::BootConnectSettings&, QWidget* parent) {
                // The main screen is an empty widget, since these tests need only the navigator
                // and the pack held by the application.
                return new QWidget(parent);
            });
        app->resize(1280, 800);
        app->show();
        screens::SetupScreenDeps deps;
        deps.prefs = &prefs;
        deps.account = &account;
        deps.demoTools = [] { return false; };
        setup = new screens::SetupScreen(*service, std::move(deps));
        app->navigator()->push(setup);
        ASSERT_TRUE(waitUntil([&] { return setup->thisScreen().settings().options().soundPack == sounds; }));
    }
    void TearDown() override {
        // The application and its setup screen hold pointers and references to the fixture's
        // preferences, account and service, so they must be destroyed before the base class takes
        // those down.
        app.reset();
        SetupFixture::TearDown();
    }
    // Reads the pack through a new store each time, giving the saved value and not the one the
    // open screen shows.
    models::SoundPack storedSounds() {
        services::SoundStore store(prefs);
        return corvane::testing::awaitTask(store.pack());
    }
};

// Crossing between the classic and spa families switches the sound pack to the new family; staying
// within one leaves it alone. From classicDim with spa sounds, picking classicDaylight therefore
// keeps spa, while spaDim with spa sounds to classicDaylight gives classic.
TEST_F(ThemeTileTest, ATileChangesTheSoundPackOnlyWhenTheFamilyChanges) {
    using models::SoundPack;
    using models::ThemePack;
    struct Case {
        ThemePack from;
        SoundPack sounds;
        ThemePack picked;
        SoundPack after;
    };
    const Case cases[] = {
        {ThemePack::classicDim, SoundPack::classic, ThemePack::spaDim, SoundPack::spa},
        {ThemePack::classicDim, SoundPack::spa, ThemePack::spaDaylight, SoundPack::spa},
        {ThemePack::spaDim, SoundPack::spa, ThemePack::classicDaylight, SoundPack::classic},
        // Same family: the sound pack stays, even one of the other family.
        {ThemePack::classicDim, SoundPack::spa, ThemePack::classicDaylight, SoundPack::spa},
        {ThemePack::spaDim, SoundPack::classic, ThemePack::spaDaylight, SoundPack::classic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(models::themePackName(c.picked).toStdString());
        openIn(c.from, c.sounds);
        auto* tile =
            setup->findChild<QAbstractButton*>(QStringLiteral("theme-tile-") + models::themePackName(c.picked));
        ASSERT_TRUE(tile);
        tile->click();
        EXPECT_EQ(app->pack(), c.picked);
        // In several rows the stored pack should stay the same, so there is no change to wait for.
        // Settling lets an unwanted write show itself first.
        corvane::testing::settle();
        EXPECT_EQ(storedSounds(), c.after);
        EXPECT_TRUE(waitUntil([&] { return setup->thisScreen().settings().options().soundPack == c.after; }));
        // The next row stores its own starting pack in the same preferences, so the old
        // application is removed before that happens.
        app.reset();
    }
}

// Clicking the theme already in force writes neither key. The second half goes the other way: a
// sound pack row changes the stored sounds, yet the theme stays spaDim although the sounds are now
// classic.
TEST_F(ThemeTileTest, TheTileInForceChangesNothingAndAPackRowLeavesTheTheme) {
    openIn(models::ThemePack::spaDim, models::SoundPack::spa);
    prefs.clearWriteLog();
    setup->findChild<QAbstractButton*>(QStringLiteral("theme-tile-spaDim"))->click();
    corvane::testing::settle();
    EXPECT_EQ(writesOf(prefs, QStringLiteral("theme_pack_v1")), 0);
    EXPECT_EQ(writesOf(prefs, QStringLiteral("sound_pack_v1")), 0);
    EXPECT_EQ(app->pack(), models::ThemePack::spaDim);
    setup->findChild<QAbstractButton*>(QStringLiteral("sound-pack-classic"))->click();
    EXPECT_TRUE(waitUntil([&] { return storedSounds() == models::SoundPack::classic; }));
    EXPECT_EQ(app->pack(), models::ThemePack::spaDim);
}

// A screen reader on This device only: every stop is named in words and pressed, and
// each text size, timer style, sound pack, theme and the setup tab says whether it is chosen.
TEST_F(ThisScreenTabTest, AScreenReaderNamesEveryStopAndHearsWhichChipRowAndTileIsChosen) {
    open();
    auto* list = screen->findChild<QWidget*>(QStringLiteral("setup-tab-list-thisScreen"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(spokenName(list).isEmpty());
    EXPECT_EQ(accessibilityFaultText(list), "");
    EXPECT_EQ(accessibilityFaultText(screen->findChild<QWidget*>(QStringLiteral("setup-tab-bar"))), "");
    // The loops below would pass without checking anything if no widgets were found or none was
    // drawn as chosen. This count guards against that.
    int chosen = 0;
    const auto check = [&](QWidget* control, bool drawnChosen) {
        // The expected value is a filled optional, so a control that reports no checked state at
        // all fails too, even when it is not the chosen one.
        EXPECT_EQ(spokenChecked(control), std::optional<bool>(drawnChosen)) << control->objectName().toStdString();
        if (drawnChosen) ++chosen;
    };
    for (auto* chip : screen->findChildren<screens::setup::StripSizeChip*>()) check(chip, chip->chosen());
    for (auto* sample : screen->findChildren<screens::setup::TimerStyleSample*>()) check(sample, sample->chosen());
    for (auto* row : screen->findChildren<screens::setup::SoundPackRow*>()) check(row, row->chosen());
    for (auto* tile : screen->findChildren<screens::setup::ThemeTile*>()) check(tile, tile->chosen());
    // Tabs hidden in this setup are left out, as a screen reader user does not meet them.
    for (auto* tab : screen->findChildren<screens::setup::SetupTabChip*>())
        if (tab->isVisibleTo(screen)) check(tab, tab->isCurrent());
    EXPECT_GE(chosen, 4) << "a size, a style, a pack and a tab are chosen";
}

}  // namespace corvane::testing
