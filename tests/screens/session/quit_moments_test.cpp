// Each account write a screen makes through its controls is one action from the click to
// its last write, whatever moment its screen leaves: a new room made in the plan's
// designer (its button, then its place on the plan), the Where buttons and the plan read
// from a photo, this device's name on the account screen, and the first-run starter on the
// main screen. Its read or its write is held by the backend, then answered before the
// screen leaves, while it leaves (gone from the route, not deleted yet), after it left,
// during the quit's (or the sign-out's) wait, or never. Each lands on the backend, or the
// log names it once, by the user's name for it, with the true reason. One computer of the
// test office on the application's own start-up.

#include "models/board/quick_reply_layout.h"
#include "models/floor/floor_plan_layout.h"
#include "models/layout/first_run_choice.h"
#include "models/layout/starter_merge.h"
#include "screens/main/board/first_run_offer.h"
#include "screens/session/quit_actions_fixture.h"
#include "screens/sign_out.h"
#include "services/device/device_store.h"
#include "support/held_deletion.h"
#include "support/visible_press.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"
#include "widgets/floor/photo/photo_plan_preview.h"
#include "widgets/setup/first_run_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QDateTime>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>

using namespace corvane;
namespace ct = corvane::testing;
using ct::ActionsTest;
using ct::On;

namespace {

// What the user does that makes the action, and how the account shows it landed.
enum class MomentAct { newRoom, photoPlan, deviceName };
// Which of its requests the backend holds.
enum class MomentHeld { read, write };
// When the backend answers what it held.
enum class Answered { beforeLeaving, whileLeaving, afterLeaving, duringTheWait, never };
// How the screen the action started on leaves.
enum class LeaveFrom { back, emergency, signOut, quit };

const QString kMomentNewRoom = QStringLiteral("New room Op 9");
const QString kMomentPhotoPlan = QStringLiteral("Where buttons and floor plan from a photo: ");
const QString kMomentDeviceName = QStringLiteral("Device name Front desk");

struct MomentCase {
    const char* name;
    MomentAct act;
    MomentHeld held;
    Answered answered;
    LeaveFrom leave;
};

void PrintTo(const MomentCase& c, std::ostream* out) { *out << c.name; }

// The photo the assistant reads: the office's two rooms and a new one, Op 7.
QCoro::Task<widgets::floor::PhotoDraftAnswer> officeFromPhoto(QByteArray, QStringList) {
    models::PlanDraft draft;
    draft.rooms = {{"Op 1", "Op 1", false, 0, 0, 3, 2, std::nullopt, true},
                   {"Op 2", "Op 2", false, 3, 0, 3, 2, std::nullopt, true},
                   {"Op 7", "Op 7", false, 6, 0, 3, 2, std::nullopt, false}};
    co_return widgets::floor::PhotoDraftAnswer{draft, std::nullopt};
}

struct MomentsTest : ActionsTest {
    QTemporaryDir photos;

    MomentsTest() { roomsPhotoDraft = officeFromPhoto; }

    // A visible control of the screen's window, by its key.
    template <typename Control>
    Control* shown(const QString& key) {
        Control* found = nullptr;
        ct::waitUntil([&] {
            for (Control* control : c.app->findChildren<Control*>(key))
                if (control->isVisible()) found = control;
            return found != nullptr;
        });
        return found;
    }

    static void press(widgets::CorvButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QRect(QPoint(), button->size()).center());
    }

    // The design pane's "New room" field: the name typed, then Return.
    void newRoom() {
        QLineEdit* field = shown<QLineEdit>(QStringLiteral("floor-new-room"));
        ASSERT_NE(field, nullptr) << "the owner designs the plan";
        QTest::keyClicks(field, QStringLiteral("Op 9"));
        QTest::keyClick(field, Qt::Key_Return);
    }

    // "From a photo": the picture chosen, read, and its new room added.
    void photoPlan() {
        widgets::CorvButton* fromPhoto = nullptr;
        ct::waitUntil([&] {
            for (widgets::CorvButton* b : rooms->findChildren<widgets::CorvButton*>())
                if (b->isVisible() && b->label() == QStringLiteral("From a photo")) fromPhoto = b;
            return fromPhoto != nullptr;
        });
        ASSERT_NE(fromPhoto, nullptr) << "the owner reads a plan from a photo";
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString path = photos.filePath(QStringLiteral("plan.png"));
        ASSERT_TRUE(picture.save(path));
        press(fromPhoto);
        QFileDialog* chooser = nullptr;
        ASSERT_TRUE(ct::waitUntil([&] {
            chooser = c.app->findChild<QFileDialog*>();
            return chooser && chooser->isVisible();
        }));
        chooser->selectFile(path);
        // Its own accept, as its Open button gives it.
        static_cast<QDialog*>(chooser)->accept();
        widgets::floor::PhotoPlanPreview* review = nullptr;
        ASSERT_TRUE(ct::waitUntil([&] {
            review = c.app->findChild<widgets::floor::PhotoPlanPreview*>();
            return review && review->isVisible();
        }));
        review->setMode(models::PhotoRooms::add);
        QPushButton* use = review->findChild<QPushButton*>(QStringLiteral("photo-plan-use"));
        ASSERT_NE(use, nullptr);
        use->click();
    }

    // The account screen's device name: typed, then Save.
    void deviceName() {
        QLineEdit* field = shown<QLineEdit>(QStringLiteral("account-device-name"));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Front desk"));
        widgets::CorvButton* save = shown<widgets::CorvButton>(QStringLiteral("account-device-save"));
        ASSERT_NE(save, nullptr);
        press(save);
    }

    bool deviceNamed(const QString& name) {
        for (const backend::Device& device : office().devices)
            if (device.name == name) return true;
        return false;
    }
    bool landed(MomentAct act) {
        switch (act) {
            case MomentAct::newRoom: return layoutWritten(QStringLiteral("Op 9")) && planHas("Op 9");
            case MomentAct::photoPlan: return layoutWritten(QStringLiteral("Op 7")) && planHas("Op 7");
            case MomentAct::deviceName: return deviceNamed(QStringLiteral("Front desk"));
        }
        return false;
    }
    static QString named(MomentAct act) {
        switch (act) {
            case MomentAct::newRoom: return kMomentNewRoom;
            case MomentAct::photoPlan: return kMomentPhotoPlan;
            case MomentAct::deviceName: return kMomentDeviceName;
        }
        return {};
    }
    static On on(MomentAct act) { return act == MomentAct::deviceName ? On::account : On::rooms; }
    static const char* route(MomentAct act, MomentHeld held) {
        if (held == MomentHeld::read) return act == MomentAct::deviceName ? "/query#QueryDevice" : "/query";
        return act == MomentAct::deviceName ? "/command#SetDevicePreferences" : "/command#ReplaceLayoutItemSets";
    }
    void start(MomentAct act) {
        switch (act) {
            case MomentAct::newRoom: newRoom(); break;
            case MomentAct::photoPlan: photoPlan(); break;
            case MomentAct::deviceName: deviceName(); break;
        }
    }

    // Starts leaving: Back, an emergency from another computer (the main screen comes up
    // over everything), a sign-out; a quit is made by the caller.
    void leave(LeaveFrom how) {
        switch (how) {
            case LeaveFrom::back: ASSERT_TRUE(c.nav()->pop()); break;
            case LeaveFrom::emergency: {
                const QString channel = QString::fromLatin1(ct::TestOffice::emergencyA);
                backend->hub().pushToAccount(QString::fromLatin1(ct::TestOffice::accountA),
                                             emergencyPage(QStringLiteral("sos-moments"), channel));
                break;
            }
            case LeaveFrom::signOut:
                platform::startUnawaited(screens::signOut(c.nav(), main->deps().signOut), QStringLiteral("test"));
                break;
            case LeaveFrom::quit: break;
        }
    }
    static backend::Json emergencyPage(const QString& id, const QString& channel) {
        backend::Json m = backend::Json::object();
        m["Id"] = id.toStdString();
        m["MessageName"] = "NotifySignalBroadcasted";
        m["OriginAccountId"] = ct::TestOffice::accountA;
        m["OriginDeviceId"] = "another-device";
        m["Created"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        m["SignalId"] = id.toStdString();
        m["Message"] = "EMERGENCY: Room 3";
        m["Channels"] = backend::Json::array({channel.toStdString()});
        m["Acknowledgments"] = backend::Json::array();
        return m;
    }

    void closeSession(LeaveFrom how, bool answer) {
        EXPECT_TRUE(ActionsTest::closeSession(how == LeaveFrom::signOut, answer)) << "the session closes";
    }

    bool abortedLine() const { return !lines.lines().filter(QStringLiteral("SetDevicePreferences ABORTED")).isEmpty(); }
};

class ActionMoments : public MomentsTest, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(ActionMoments, ItLandsWhateverTheMomentOrIsNamedOnceTruly) {
    const MomentCase& m = GetParam();
    backend->clearRequests();
    startHeld(on(m.act), route(m.act, m.held), [&](ActionsTest&) { start(m.act); });
    ASSERT_FALSE(HasFatalFailure());
    const QPointer<QWidget> screen = opened;
    switch (m.answered) {
        case Answered::beforeLeaving:
            release();
            ASSERT_TRUE(ct::waitUntil([&] { return landed(m.act); })) << lines.lines().join(u'\n').toStdString();
            if (m.leave == LeaveFrom::quit) {
                EXPECT_TRUE(c.quit());
            } else {
                leave(m.leave);
            }
            break;
        case Answered::whileLeaving: {
            // Gone from the route, its deletion held: the answer comes while it leaves.
            ct::HeldDeletion deletion(screen.data());
            leave(m.leave);
            ASSERT_FALSE(HasFatalFailure());
            release();
            ASSERT_TRUE(ct::waitUntil([&] { return deletion.holding() && backend->heldRequests() == 0; }))
                << "the screen left its route";
            ct::settle();
            deletion.letGo();
            ASSERT_TRUE(ct::waitUntil([&] { return screen.isNull(); }));
            break;
        }
        case Answered::afterLeaving:
            leave(m.leave);
            ASSERT_TRUE(ct::waitUntil([&] { return screen.isNull(); }));
            release();
            break;
        case Answered::duringTheWait: closeSession(m.leave, true); break;
        case Answered::never: {
            closeSession(m.leave, false);
            ASSERT_FALSE(HasFatalFailure());
            const QStringList named = givenUpLines(MomentsTest::named(m.act));
            ASSERT_EQ(named.size(), 1) << lines.lines().join(u'\n').toStdString();
            EXPECT_TRUE(named.first().contains(services::SignalRPageService::kNotDeliveredNote))
                << named.first().toStdString();
            EXPECT_TRUE(requestsNamedAsActions().isEmpty()) << requestsNamedAsActions().join(u'\n').toStdString();
            EXPECT_FALSE(abortedLine()) << "nothing refused the read: the session closed";
            return;
        }
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(ct::waitUntil([&] { return landed(m.act); })) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(givenUpLines(MomentsTest::named(m.act)).isEmpty()) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(requestsNamedAsActions().isEmpty()) << requestsNamedAsActions().join(u'\n').toStdString();
    EXPECT_FALSE(abortedLine());
}

const MomentCase kMoments[] = {
    // A room made in the designer: its button, then its place on the plan.
    {"NewRoomReadBeforeBack", MomentAct::newRoom, MomentHeld::read, Answered::beforeLeaving, LeaveFrom::back},
    {"NewRoomWriteBeforeBack", MomentAct::newRoom, MomentHeld::write, Answered::beforeLeaving, LeaveFrom::back},
    {"NewRoomReadWhileBack", MomentAct::newRoom, MomentHeld::read, Answered::whileLeaving, LeaveFrom::back},
    {"NewRoomWriteWhileBack", MomentAct::newRoom, MomentHeld::write, Answered::whileLeaving, LeaveFrom::back},
    {"NewRoomReadWhileEmergency", MomentAct::newRoom, MomentHeld::read, Answered::whileLeaving, LeaveFrom::emergency},
    {"NewRoomWriteWhileEmergency", MomentAct::newRoom, MomentHeld::write, Answered::whileLeaving, LeaveFrom::emergency},
    {"NewRoomWriteAfterBack", MomentAct::newRoom, MomentHeld::write, Answered::afterLeaving, LeaveFrom::back},
    {"NewRoomReadAfterBack", MomentAct::newRoom, MomentHeld::read, Answered::afterLeaving, LeaveFrom::back},
    {"NewRoomReadDuringQuit", MomentAct::newRoom, MomentHeld::read, Answered::duringTheWait, LeaveFrom::quit},
    {"NewRoomWriteDuringQuit", MomentAct::newRoom, MomentHeld::write, Answered::duringTheWait, LeaveFrom::quit},
    {"NewRoomWriteNeverQuit", MomentAct::newRoom, MomentHeld::write, Answered::never, LeaveFrom::quit},
    {"NewRoomReadNeverQuit", MomentAct::newRoom, MomentHeld::read, Answered::never, LeaveFrom::quit},
    // The Where buttons and the plan from a photo: one action.
    {"PhotoPlanReadBeforeBack", MomentAct::photoPlan, MomentHeld::read, Answered::beforeLeaving, LeaveFrom::back},
    {"PhotoPlanWriteBeforeBack", MomentAct::photoPlan, MomentHeld::write, Answered::beforeLeaving, LeaveFrom::back},
    {"PhotoPlanReadWhileBack", MomentAct::photoPlan, MomentHeld::read, Answered::whileLeaving, LeaveFrom::back},
    {"PhotoPlanWriteWhileBack", MomentAct::photoPlan, MomentHeld::write, Answered::whileLeaving, LeaveFrom::back},
    {"PhotoPlanWriteWhileEmergency", MomentAct::photoPlan, MomentHeld::write, Answered::whileLeaving,
     LeaveFrom::emergency},
    {"PhotoPlanReadAfterBack", MomentAct::photoPlan, MomentHeld::read, Answered::afterLeaving, LeaveFrom::back},
    {"PhotoPlanWriteAfterBack", MomentAct::photoPlan, MomentHeld::write, Answered::afterLeaving, LeaveFrom::back},
    {"PhotoPlanReadDuringQuit", MomentAct::photoPlan, MomentHeld::read, Answered::duringTheWait, LeaveFrom::quit},
    {"PhotoPlanWriteDuringQuit", MomentAct::photoPlan, MomentHeld::write, Answered::duringTheWait, LeaveFrom::quit},
    {"PhotoPlanWriteNeverQuit", MomentAct::photoPlan, MomentHeld::write, Answered::never, LeaveFrom::quit},
    {"PhotoPlanReadNeverQuit", MomentAct::photoPlan, MomentHeld::read, Answered::never, LeaveFrom::quit},
    // This device's name: read (its layout and sounds kept), then written.
    {"DeviceNameReadBeforeBack", MomentAct::deviceName, MomentHeld::read, Answered::beforeLeaving, LeaveFrom::back},
    {"DeviceNameWriteBeforeBack", MomentAct::deviceName, MomentHeld::write, Answered::beforeLeaving, LeaveFrom::back},
    {"DeviceNameReadWhileBack", MomentAct::deviceName, MomentHeld::read, Answered::whileLeaving, LeaveFrom::back},
    {"DeviceNameWriteWhileBack", MomentAct::deviceName, MomentHeld::write, Answered::whileLeaving, LeaveFrom::back},
    {"DeviceNameReadAfterBack", MomentAct::deviceName, MomentHeld::read, Answered::afterLeaving, LeaveFrom::back},
    {"DeviceNameWriteAfterBack", MomentAct::deviceName, MomentHeld::write, Answered::afterLeaving, LeaveFrom::back},
    {"DeviceNameReadDuringQuit", MomentAct::deviceName, MomentHeld::read, Answered::duringTheWait, LeaveFrom::quit},
    {"DeviceNameWriteDuringQuit", MomentAct::deviceName, MomentHeld::write, Answered::duringTheWait, LeaveFrom::quit},
    {"DeviceNameReadDuringSignOut", MomentAct::deviceName, MomentHeld::read, Answered::duringTheWait,
     LeaveFrom::signOut},
    {"DeviceNameReadNeverQuit", MomentAct::deviceName, MomentHeld::read, Answered::never, LeaveFrom::quit},
    {"DeviceNameWriteNeverQuit", MomentAct::deviceName, MomentHeld::write, Answered::never, LeaveFrom::quit},
    {"DeviceNameReadNeverSignOut", MomentAct::deviceName, MomentHeld::read, Answered::never, LeaveFrom::signOut},
};

INSTANTIATE_TEST_SUITE_P(Table, ActionMoments, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<MomentCase>& info) { return std::string(info.param.name); });

// The first-run starter on a stock board of an office without a plan: the choice in the
// dialog is the click; the board, then the rooms, states, replies and plan, are one action,
// and the offer counts as made once it ended.
struct StarterCase {
    const char* name;
    MomentHeld held;
    Answered answered;
    LeaveFrom leave;
};

void PrintTo(const StarterCase& c, std::ostream* out) { *out << c.name; }

const QString kMomentStarter = QStringLiteral("Starter set Dental office");

struct StarterOffice : ActionsTest {
    QList<models::LayoutItemSet> officeBoard() const override {
        const auto& columns = models::defaultBoardColumns();
        QList<models::LayoutItemSet> stock;
        const char* names[] = {"Who", "What", "Where"};
        for (int i = 0; i < 3; ++i) stock << ct::roomsColumn(names[i], columns[i]);
        return stock;
    }
    std::optional<models::FloorPlan> officePlan() const override { return std::nullopt; }

    // The dialog, on the dental office with its rooms and names as offered, before its last step.
    widgets::FirstRunDialog* dentalChosen() {
        widgets::FirstRunDialog* dialog = nullptr;
        if (!ct::waitUntil([&] {
                dialog = c.app->findChild<widgets::FirstRunDialog*>();
                return dialog && dialog->isVisible();
            }))
            return nullptr;
        const bool chosen = ct::pressVisible(*dialog, QStringLiteral("first-run-kind-dentalOffice")) &&
                            ct::pressVisible(*dialog, QStringLiteral("first-run-next")) &&
                            ct::pressVisible(*dialog, QStringLiteral("first-run-next"));
        return chosen ? dialog : nullptr;
    }
    const backend::Layout* layoutNamed(const QString& name) {
        for (const backend::Layout& layout : office().layouts)
            if (layout.name == name) return &layout;
        return nullptr;
    }
    // The board, and the last of what goes beside it: the replies and the plan.
    bool starterLanded() {
        const models::StarterSet dental = models::starterSetFor(models::StarterKind::dentalOffice);
        const backend::Layout* board = office().layout(ct::kLayout);
        const backend::Layout* plan = layoutNamed(models::kFloorPlanLayoutName);
        const backend::Layout* replies = layoutNamed(models::kQuickRepliesLayoutName);
        return board && QString::fromStdString(board->itemSets.dump()).contains(dental.who().value(0)) && plan &&
               !plan->itemSets.empty() && replies &&
               QString::fromStdString(replies->itemSets.dump()).contains(dental.quickReplies().value(0));
    }
    bool offerMade() { return ct::awaitTask(services::DeviceStore(c.prefs).firstRunOffered()); }
    bool boardIsDental() {
        const models::StarterSet dental = models::starterSetFor(models::StarterKind::dentalOffice);
        const backend::Layout* board = office().layout(ct::kLayout);
        return board && QString::fromStdString(board->itemSets.dump()).contains(dental.who().value(0));
    }
};

class StarterMoments : public StarterOffice, public ::testing::WithParamInterface<StarterCase> {};

TEST_P(StarterMoments, TheStarterLandsWholeOrIsNamedAndOfferedAgain) {
    const StarterCase& s = GetParam();
    backend->clearRequests();
    widgets::FirstRunDialog* dialog = dentalChosen();
    ASSERT_NE(dialog, nullptr) << "a stock board of an office without a plan is offered the starters";
    hold(s.held == MomentHeld::read ? "/query" : "/command#ReplaceLayoutItemSets");
    ASSERT_TRUE(ct::pressVisible(*dialog, QStringLiteral("first-run-done")));
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    const auto closing = [&](bool answer) {
        EXPECT_TRUE(closeSession(s.leave == LeaveFrom::signOut, answer)) << "the session closes";
    };
    switch (s.answered) {
        case Answered::beforeLeaving:
            release();
            ASSERT_TRUE(ct::waitUntil([&] { return starterLanded(); })) << lines.lines().join(u'\n').toStdString();
            closing(false);
            break;
        case Answered::duringTheWait: closing(true); break;
        case Answered::never: {
            closing(false);
            const QStringList named = givenUpLines(kMomentStarter);
            ASSERT_EQ(named.size(), 1) << lines.lines().join(u'\n').toStdString();
            EXPECT_TRUE(named.first().contains(services::SignalRPageService::kNotDeliveredNote))
                << named.first().toStdString();
            EXPECT_TRUE(requestsNamedAsActions().isEmpty()) << requestsNamedAsActions().join(u'\n').toStdString();
            EXPECT_FALSE(offerMade()) << "cut short, the starter is offered again on the next start";
            return;
        }
        case Answered::whileLeaving:
        case Answered::afterLeaving: FAIL() << "the main screen leaves with its session";
    }
    EXPECT_TRUE(ct::waitUntil([&] { return starterLanded(); })) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(givenUpLines(kMomentStarter).isEmpty()) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(requestsNamedAsActions().isEmpty()) << requestsNamedAsActions().join(u'\n').toStdString();
    EXPECT_TRUE(offerMade()) << "made once its apply ended";
}

const StarterCase kStarters[] = {
    {"ReadBeforeQuit", MomentHeld::read, Answered::beforeLeaving, LeaveFrom::quit},
    {"WriteBeforeQuit", MomentHeld::write, Answered::beforeLeaving, LeaveFrom::quit},
    {"ReadDuringQuit", MomentHeld::read, Answered::duringTheWait, LeaveFrom::quit},
    {"WriteDuringQuit", MomentHeld::write, Answered::duringTheWait, LeaveFrom::quit},
    {"WriteDuringSignOut", MomentHeld::write, Answered::duringTheWait, LeaveFrom::signOut},
    {"ReadNeverQuit", MomentHeld::read, Answered::never, LeaveFrom::quit},
    {"WriteNeverQuit", MomentHeld::write, Answered::never, LeaveFrom::quit},
};

INSTANTIATE_TEST_SUITE_P(Table, StarterMoments, ::testing::ValuesIn(kStarters),
                         [](const ::testing::TestParamInfo<StarterCase>& info) {
                             return std::string(info.param.name);
                         });

// Cut after its buttons, while its rooms, states, replies and plan were unanswered, the
// starter is offered again when the same computer starts next, saying what is missing;
// chosen again, it writes the rest and leaves the buttons, already its own, unwritten.
TEST_F(StarterOffice, ACutAfterItsButtonsIsOfferedAgainOnTheNextStart) {
    widgets::FirstRunDialog* dialog = dentalChosen();
    ASSERT_NE(dialog, nullptr) << "a stock board of an office without a plan is offered the starters";
    // Each of the rest makes its settings layout first: those are held.
    hold("/command#CreateLayout");
    ASSERT_TRUE(ct::pressVisible(*dialog, QStringLiteral("first-run-done")));
    ASSERT_TRUE(ct::waitUntil([&] { return backend->heldRequests() > 0; }));
    ASSERT_TRUE(boardIsDental()) << "the buttons were written";
    EXPECT_TRUE(closeSession(false, false)) << "the session closes";
    const QStringList named = givenUpLines(kMomentStarter);
    ASSERT_EQ(named.size(), 1) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(named.first().contains(QStringLiteral("the buttons written"))) << named.first().toStdString();
    EXPECT_FALSE(starterLanded());

    // The same computer starts again: its preferences and its stored session.
    release();
    backend->clearRequests();
    c.open();
    main = c.waitForScreen<screens::MainScreen>();
    ASSERT_NE(main, nullptr);
    widgets::FirstRunDialog* again = dentalChosen();
    ASSERT_NE(again, nullptr) << "the starter cut short is offered again";
    EXPECT_EQ(c.app->messenger()->currentText(),
              screens::FirstRunOffer::kUnfinishedNote.arg(QStringLiteral("Dental office")));
    ASSERT_TRUE(ct::pressVisible(*again, QStringLiteral("first-run-done")));
    EXPECT_TRUE(ct::waitUntil([&] { return starterLanded(); })) << lines.lines().join(u'\n').toStdString();
    EXPECT_TRUE(ct::waitUntil([&] { return offerMade(); }));
    EXPECT_FALSE(ct::awaitTask(services::DeviceStore(c.prefs).unfinishedStarter()).has_value())
        << "nothing is left to finish";
    for (const backend::RecordedRequest& r : commands())
        EXPECT_FALSE(r.messageName() == QStringLiteral("ReplaceLayoutItemSets") &&
                     QString::fromUtf8(r.body).contains(ct::kLayout))
            << "the buttons, already the starter's, were written again";
}

}  // namespace
