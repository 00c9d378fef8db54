// The sample office on the Get started tab over the local backend: the dialog's
// texts and role chips, the apply with and without a screen role, a failed
// step, the card's audience, and that it never overlaps a starter apply.

#include "screens/setup/start/demo_apply.h"
#include "backend/backend_test_support.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/start/demo_copy.h"
#include "screens/setup/start/demo_dialog.h"
#include "screens/setup/start/start_apply.h"
#include "screens/setup/start/start_tab.h"
#include "screens/setup/this_screen/layout_card.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace corvane::testing {

namespace {

using backend::testing::TestOffice;
using models::DemoScreenRole;
using models::StarterKind;
using screens::setup::DemoDialog;
using screens::setup::StartTab;

// The board layout that openOffice fills and boardColumn reads back, so both must use this one id.
const QString kDemoBoardLayout = QString::fromLatin1(TestOffice::layoutA);
const QString kDemoEmergencyLayout = QStringLiteral("10000000-0000-4000-8000-0000000000e0");

// Builds one column whose item order equals the label's position, so {"A", "B"} gets the orders 0
// and 1. Colours and icon are fixed, as these tests compare labels.
models::LayoutItemSet demoColumn(const QString& name, const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < labels.size(); ++i) items.append(models::LayoutItem(labels[i], i, QStringLiteral("none")));
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

// The letter decides, not the sound: "Umbrella" gives "an" and "Yard" gives "a". "ENT practice"
// shows that case does not matter, "  office" that leading spaces are skipped, and the empty text
// that "a" is the fallback.
TEST(DemoCopy, ArticleFollowsTheFirstLetterOfTheTrimmedText) {
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Eye care practice"), QStringLiteral("an")},
        {QStringLiteral("ENT practice"), QStringLiteral("an")},
        {QStringLiteral("  office"), QStringLiteral("an")},
        {QStringLiteral("Umbrella"), QStringLiteral("an")},
        {QStringLiteral("Dental office"), QStringLiteral("a")},
        {QStringLiteral("Yard"), QStringLiteral("a")},
        {QString(), QStringLiteral("a")},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(screens::setup::article(text), want) << text.toStdString();
}

// The whole label is lowered, abbreviations included, which is why the ENT title reads "an ent
// practice".
TEST(DemoCopy, TitlesUseTheArticleAndTheLabelInLowerCase) {
    const QList<std::pair<StarterKind, QString>> cases = {
        {StarterKind::dentalOffice, QStringLiteral("Set this account up as a dental office?")},
        {StarterKind::eyeCarePractice, QStringLiteral("Set this account up as an eye care practice?")},
        {StarterKind::entPractice, QStringLiteral("Set this account up as an ent practice?")},
        {StarterKind::veterinaryClinic, QStringLiteral("Set this account up as a veterinary clinic?")},
    };
    for (const auto& [industry, want] : cases) EXPECT_EQ(screens::setup::demoDialogTitle(industry), want);
}

TEST(DemoCopy, PatientStatesShowWholeMinutesOnlyWithACountdown) {
    // A copy of the seed, so the names and states set here do not change the shared one other
    // tests read.
    models::DemoSeed seed = models::demoSeedFor(StarterKind::dentalOffice);
    seed.patientListName = QStringLiteral("Patients");
    // Waiting has no countdown and so gets no brackets; Numbing has 480 seconds, which is 480 / 60
    // = 8 and shows as "(8 min)".
    seed.patientStates = {{QStringLiteral("w"), QStringLiteral("Waiting"), std::nullopt},
                          {QStringLiteral("n"), QStringLiteral("Numbing"), std::chrono::seconds(480)}};
    EXPECT_EQ(screens::setup::demoPatientLine(seed), QStringLiteral("Patients: Waiting · Numbing (8 min)"));
}

TEST(DemoCopy, DeviceLineAndNotes) {
    models::DemoDeviceSettings settings;
    settings.themePack = models::ThemePack::spaDaylight;
    settings.soundPack = models::SoundPack::spa;
    settings.layoutPreset = models::LayoutPreset::dynamicFlow;
    settings.mainView = QStringLiteral("plan");
    EXPECT_EQ(screens::setup::demoDeviceLine(settings),
              QStringLiteral("Theme Spa Daylight, Spa sounds, Dynamic layout, Floor plan view."));

    // With no failed step the note depends on the role: a hallway screen adds the part about this
    // device, and no role leaves that part out.
    services::DemoSeedReport ok;
    ok.steps = {{QStringLiteral("Buttons"), true, {}}};
    EXPECT_EQ(screens::setup::demoResultNote(StarterKind::daySpa, ok, DemoScreenRole::hallwayScreen),
              QStringLiteral("This account is now the Day spa demo, and this device is its hallway or lounge screen."));
    EXPECT_EQ(screens::setup::demoResultNote(StarterKind::daySpa, ok, std::nullopt),
              QStringLiteral("This account is now the Day spa demo."));
    // One step that landed and two that failed. The note lists the failed ones with their reasons,
    // joined by "; ", and names neither the landed step nor the front desk role.
    services::DemoSeedReport gaps;
    gaps.steps = {{QStringLiteral("Buttons"), true, {}},
                  {QStringLiteral("Quick replies"), false, QStringLiteral("The write did not land.")},
                  {QStringLiteral("Floor plan"), false, QStringLiteral("The write did not land.")}};
    EXPECT_EQ(screens::setup::demoResultNote(StarterKind::daySpa, gaps, DemoScreenRole::frontDesk),
              QStringLiteral("Applied with gaps: Quick replies (The write did not land.); Floor plan (The write did "
                             "not land.). Press it again to retry."));
}

// Opens the setup screen on a small known office and drives the sample office apply, either
// through its dialog or by calling it directly. Checks read three places: the stored layouts, this
// device's preferences and the lists the open tabs hold.
struct DemoApplyTest : SetupFixture {
    StartTab* start = nullptr;

    // The layouts are written and assigned before the screen opens, so its tabs load this office.
    // `adjust` can change the screen's dependencies before it is built. The method returns void
    // because the ASSERT_ macros return from the function they stand in.
    void openOffice(std::function<void(screens::SetupScreenDeps&)> adjust = {}) {
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), kDemoBoardLayout,
            {demoColumn(QStringLiteral("Who"), {QStringLiteral("Dr. Lee")}),
             demoColumn(QStringLiteral("What"), {QStringLiteral("Please come")}),
             demoColumn(QStringLiteral("Where"), {QStringLiteral("Room 1")})})));
        // The emergency channel gets a layout of its own, so the board and the emergency buttons
        // do not share one. It must exist before the next step can assign it.
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().createLayout(
            corvane::testing::testPass(), kDemoEmergencyLayout, QStringLiteral("Emergency"),
            {demoColumn(QStringLiteral("Emergency"), {QStringLiteral("Fire")})})));
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().assignLayoutToChannel(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::emergencyA), kDemoEmergencyLayout)));
        // The assignment above changed which layout a channel uses, so cached channel data is
        // dropped before the screen reads it.
        service->layouts().invalidateChannelCache();
        open(true, std::move(adjust));
        start = screen->findChild<StartTab*>();
        ASSERT_NE(start, nullptr);
        // Waits until the tab has finished loading, as an apply is refused while the tab is not
        // idle.
        ASSERT_TRUE(waitUntil([&] { return start->idle(); }));
    }

    // Polls until the dialog exists and is visible. The wait's own result is not used, because the
    // return line checks both again and gives null when the dialog never came up.
    DemoDialog* demoDialog() {
        DemoDialog* dialog = nullptr;
        waitUntil([&] {
            dialog = window->findChild<DemoDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Clicks 8 pixels from the left edge at half height, not in the middle of the chip. The key is
    // the chip's object name, for example "demo-role-none".
    static void tapChip(QWidget* root, const QString& key) {
        auto* chip = root->findChild<screens::setup::SetupChip*>(key);
        ASSERT_NE(chip, nullptr) << key.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(8, chip->height() / 2));
    }

    // Runs the dialog for `industry`, picks `role` ("none" leaves the device) and applies.
    void applyThroughDialog(StarterKind industry, const QString& roleKey) {
        // The task is kept and awaited last. It ends after the dialog has been answered, so
        // awaiting it before the click on apply would wait for an answer that cannot come.
        auto task = start->demoApply().openDialog(industry);
        DemoDialog* dialog = demoDialog();
        ASSERT_NE(dialog, nullptr);
        tapChip(dialog, QStringLiteral("demo-role-") + roleKey);
        dialog->findChild<QPushButton*>(QStringLiteral("setup-demo-apply"))->click();
        corvane::testing::awaitTask(std::move(task));
    }

    // True when the read succeeds and holds a value. A failed read counts as no key, the same as a
    // key never written.
    bool hasKey(const QString& key) const {
        const auto read = prefs.read(key);
        return read.ok() && read.value().has_value();
    }

    // Reads the labels from the service, not from the tab, so it shows what was stored. A missing
    // layout or a column beyond the last gives an empty list.
    QStringList boardColumn(int index) {
        const auto layout = corvane::testing::awaitTask(service->layouts().queryLayoutById(kDemoBoardLayout));
        QStringList labels;
        if (layout && layout->itemSets().size() > index)
            for (const auto& item : layout->itemSets()[index].items()) labels << item.value();
        return labels;
    }
};

TEST_F(DemoApplyTest, TheDialogStartsAtTheRoomTabletAndLeavingTheDeviceHidesItsSettings) {
    openOffice();
    // Opened but not awaited yet, since the test has to look at the dialog while it shows.
    auto task = start->demoApply().openDialog(StarterKind::eyeCarePractice);
    DemoDialog* dialog = demoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("setup-demo-title"))->text(),
              QStringLiteral("Set this account up as an eye care practice?"));
    EXPECT_EQ(dialog->selectedRole(), DemoScreenRole::roomTablet);
    auto* device = dialog->findChild<QLabel*>(QStringLiteral("setup-demo-device"));
    const models::DemoSeed& seed = models::demoSeedFor(StarterKind::eyeCarePractice);
    EXPECT_TRUE(device->isVisible());
    // The line for the preselected room tablet is built by the same function the dialog's text is
    // checked with, so this proves which role's settings are shown; the wording has its own test
    // above.
    EXPECT_EQ(device->text(), screens::setup::demoDeviceLine(seed.devices.value(DemoScreenRole::roomTablet)));
    tapChip(dialog, QStringLiteral("demo-role-none"));
    // No role is an empty optional, not a further enum value, and it hides the device line.
    EXPECT_FALSE(dialog->selectedRole());
    EXPECT_FALSE(device->isVisible());
    EXPECT_TRUE(dialog->findChild<screens::setup::SetupChip*>(QStringLiteral("demo-role-none"))->isSelected());
    // Counted after the chip was tapped and before cancel, so the later check covers the cancel
    // itself.
    const int before = commandCount();
    dialog->findChild<QPushButton*>(QStringLiteral("setup-demo-cancel"))->click();
    corvane::testing::awaitTask(std::move(task));
    EXPECT_EQ(commandCount(), before);
    EXPECT_FALSE(start->applyingDemo());
    // The dialog must no longer be registered as open once cancelled, as reloads are parked while
    // a dialog shows.
    EXPECT_FALSE(screen->context().parking().dialogOpen());
}

// The office lands in the account, this device takes the hallway screen's look,
// and every tab holds what was written, so its next save keeps it.
TEST_F(DemoApplyTest, ApplyingWithARoleWritesTheOfficeAndThisDeviceAndReloadsTheTabs) {
    openOffice();
    const models::DemoSeed& seed = models::demoSeedFor(StarterKind::daySpa);
    applyThroughDialog(StarterKind::daySpa, QStringLiteral("hallwayScreen"));
    EXPECT_EQ(messenger->currentText(),
              QStringLiteral("This account is now the Day spa demo, and this device is its hallway or lounge screen."));
    EXPECT_FALSE(start->applyingDemo());
    EXPECT_EQ(boardColumn(0), seed.who);
    const models::DemoDeviceSettings settings = seed.devices.value(DemoScreenRole::hallwayScreen);
    // New stores over the same preferences read back what was written, independent of what the
    // tabs hold in memory.
    EXPECT_EQ(corvane::testing::awaitTask(services::ThemeStore(prefs).pack()), settings.themePack);
    EXPECT_EQ(corvane::testing::awaitTask(services::SoundStore(prefs).pack()), settings.soundPack);
    // This device tab shows what was written, so its next change does not undo it.
    EXPECT_EQ(screen->thisScreen().layoutCard().preset(), settings.layoutPreset);
    EXPECT_EQ(screen->thisScreen().settings().options().soundPack, settings.soundPack);
    EXPECT_DOUBLE_EQ(screen->thisScreen().settings().options().alertVolume, settings.alertVolume);

    // An ASSERT, because the next lines index column 0 and would read past an empty list.
    ASSERT_EQ(screen->buttons().mainSets().size(), 3);
    QStringList who;
    for (const auto& item : screen->buttons().mainSets()[0].items) who << item.value();
    EXPECT_EQ(who, seed.who);
    QStringList states;
    for (const auto& button : screen->rooms().states().roomStates()) states << button.label();
    // Compares with the start of the seed's list, as long as what the tab shows: with four states
    // shown, the seed's first four must match. An empty list would match as well, so the next line
    // rules that out.
    EXPECT_EQ(states, seed.roomStates.mid(0, states.size()));
    EXPECT_FALSE(states.isEmpty());
    // The patient list is looked up by name among all status lists of the context, so its position
    // does not matter.
    bool patients = false;
    for (const auto& list : screen->context().statusLists())
        if (list.name() == seed.patientListName) patients = true;
    EXPECT_TRUE(patients);
}

// With "none" the account is written and the device is not: the board holds the clinic's first
// column, while the theme and sound keys were never created.
TEST_F(DemoApplyTest, LeavingTheDeviceWritesNoPreferenceOfIt) {
    openOffice();
    applyThroughDialog(StarterKind::veterinaryClinic, QStringLiteral("none"));
    EXPECT_EQ(messenger->currentText(), QStringLiteral("This account is now the Veterinary clinic demo."));
    EXPECT_FALSE(hasKey(QStringLiteral("theme_pack_v1")));
    EXPECT_FALSE(hasKey(QStringLiteral("sound_pack_v1")));
    EXPECT_EQ(boardColumn(0), models::demoSeedFor(StarterKind::veterinaryClinic).who);
}

TEST_F(DemoApplyTest, AFailedStepIsListedAndTheOthersStillLand) {
    openOffice();
    // The rule names one command, so creating the channel fails with status 500 and the other
    // commands go through as usual.
    backend->setRouteRule(QStringLiteral("/command#CreateChannel"), backend::RouteRule::forceStatus(500));
    const models::DemoSeed& seed = models::demoSeedFor(StarterKind::medicalOffice);
    // Calls the apply directly, without the dialog. No role is given, so the note cannot contain a
    // gap for this device.
    corvane::testing::awaitTask(start->demoApply().apply(StarterKind::medicalOffice, std::nullopt));
    // The step's name is built from the seed's channel name, so the text follows the seed. The
    // board check after it proves that the failed step did not stop the rest.
    EXPECT_EQ(messenger->currentText(), QStringLiteral("Applied with gaps: ") + seed.channelName +
                                            QStringLiteral(" channel (The channel was not created.). Press it again "
                                                           "to retry."));
    EXPECT_EQ(boardColumn(0), seed.who);
    EXPECT_FALSE(start->applyingDemo());
}

// A device preference that cannot be written is one gap of the note; the tabs
// still read the sample office, so their next save does not write the old one back.
TEST_F(DemoApplyTest, AFailedDeviceWriteIsListedAndTheTabsHoldTheSampleOffice) {
    openOffice();
    // One key fails, the sound pack's, so the device step breaks while the account's writes still
    // work.
    prefs.setFailWritesOf(QStringLiteral("sound_pack_v1"), true);
    const models::DemoSeed& seed = models::demoSeedFor(StarterKind::daySpa);
    bool done = false;
    // The tab and the flag are passed as parameters, not captured: the closure is a temporary that
    // is gone after this statement, while the coroutine keeps copies of its parameters. A throw
    // becomes a test failure, and the flag is set in both cases so that the wait below can end.
    [[maybe_unused]] auto applying = [](StartTab* tab, bool* finished) -> QCoro::Task<void> {
        try {
            co_await tab->demoApply().apply(StarterKind::daySpa, DemoScreenRole::hallwayScreen);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the apply threw: " << error.what();
        }
        *finished = true;
    }(start, &done);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The check stops at the bracket, so the reason inside it may change without breaking this
    // test.
    EXPECT_TRUE(messenger->currentText().startsWith(QStringLiteral("Applied with gaps: This device (")))
        << messenger->currentText().toStdString();
    EXPECT_FALSE(start->applyingDemo());
    // Guards the index below; an empty board here would mean the tabs were not filled after the
    // failed device write.
    ASSERT_FALSE(screen->buttons().mainSets().isEmpty());
    QStringList who;
    for (const auto& item : screen->buttons().mainSets()[0].items) who << item.value();
    EXPECT_EQ(who, seed.who);
}

TEST_F(DemoApplyTest, WithoutASelectedChannelNothingIsWritten) {
    openOffice();
    // A second tab made directly on the context, apart from the one the screen opened. Its apply
    // must return without a command, without leaving the running flag set and without touching the
    // theme, although a role is given.
    StartTab bare(screen->context());
    const int before = commandCount();
    corvane::testing::awaitTask(bare.demoApply().apply(StarterKind::dentalOffice, DemoScreenRole::frontDesk));
    EXPECT_EQ(commandCount(), before);
    EXPECT_FALSE(bare.applyingDemo());
    EXPECT_FALSE(hasKey(QStringLiteral("theme_pack_v1")));
}

// While a starter waits for its confirmation, a sample office does nothing.
TEST_F(DemoApplyTest, ASampleOfficeWaitsWhileAStarterApplies) {
    openOffice();
    // Replace mode on this office brings up a confirmation, which holds the starter in progress
    // for as long as nobody answers it.
    start->setStarterMode(models::StarterMode::replace);
    auto starter = start->starterApply().apply(models::StarterKind::dentalOffice);
    screens::setup::ConfirmDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirm = window->findChild<screens::setup::ConfirmDialog*>();
        return confirm && confirm->isVisible();
    }));
    ASSERT_TRUE(start->applyingStarter());
    const int before = commandCount();
    // First way in: the direct call must return at once without a command. Awaiting it is possible
    // because no dialog opens.
    corvane::testing::awaitTask(start->demoApply().apply(StarterKind::daySpa, std::nullopt));
    EXPECT_EQ(commandCount(), before);
    EXPECT_FALSE(start->applyingDemo());
    auto* demoButton = start->findChild<widgets::CorvButton*>(QStringLiteral("setup-demo-daySpa"));
    ASSERT_NE(demoButton, nullptr);
    // Second way in: the card's own button. The events are left to settle before the check,
    // because a dialog that must not appear cannot be waited for.
    QTest::mouseClick(demoButton, Qt::LeftButton, {}, demoButton->rect().center());
    EXPECT_TRUE(settle());
    EXPECT_EQ(window->findChild<DemoDialog*>(), nullptr);
    auto* cancel = confirm->findChild<widgets::CorvButton*>(QStringLiteral("setup-confirm-cancel"));
    // Cancelling lets the starter's task end, so the test can await it and leaves nothing running.
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    corvane::testing::awaitTask(std::move(starter));
}

// One row of the audience table. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct AudienceCase {
    const char* name;
    models::Role role;
    bool demoTools;
    bool starterCard;
    bool demoCard;
};

// Joins the fixture with a parameter source, which TEST_P needs to call GetParam.
class DemoCardAudience : public DemoApplyTest, public ::testing::WithParamInterface<AudienceCase> {};

TEST_P(DemoCardAudience, TheCardFollowsTheRoleAndTheDemoTools) {
    const AudienceCase& c = GetParam();
    // Role and demo tools are in place before the screen opens, so the tab is built for them from
    // the start. The flag is copied into the inner function, which therefore does not depend on
    // the test's parameter.
    setRole(c.role);
    openOffice([&c](screens::SetupScreenDeps& deps) { deps.demoTools = [on = c.demoTools] { return on; }; });
    EXPECT_EQ(start->findChild<QWidget*>(QStringLiteral("setup-starter-card")) != nullptr, c.starterCard);
    QWidget* card = start->findChild<QWidget*>(QStringLiteral("setup-demo-card"));
    // An absent card is a valid result for a member without demo tools, and the test then ends
    // here because there are no buttons to list.
    ASSERT_EQ(card != nullptr, c.demoCard);
    if (!card) return;
    QStringList labels;
    for (auto* button : card->findChildren<widgets::CorvButton*>()) labels << button->label();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Dental office demo"), QStringLiteral("Day spa demo"),
                                   QStringLiteral("Eye care practice demo"), QStringLiteral("ENT practice demo"),
                                   QStringLiteral("Medical office demo"), QStringLiteral("Veterinary clinic demo")}));
}

// An owner sees both cards without the demo tools. A member gets the demo card through the tools
// and still no starter card, and sees neither without them.
INSTANTIATE_TEST_SUITE_P(Table, DemoCardAudience,
                         ::testing::Values(AudienceCase{"owner", models::Role::owner, false, true, true},
                                           AudienceCase{"memberWithDemoTools", models::Role::member, true, false, true},
                                           AudienceCase{"memberWithout", models::Role::member, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace corvane::testing
