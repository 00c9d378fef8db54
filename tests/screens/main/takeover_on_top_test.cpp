// The emergency takeover stays on top and stays up until someone answers it: work
// started before the emergency whose answer comes during it opens nothing over it, no
// snack bar covers its Acknowledge, and only an acknowledgement or a newer emergency
// ends it. On the main screen as the app wires it, over the local backend.

#include "models/layout/starter_merge.h"
#include "platform/unawaited_task.h"
#include "screens/account/account_screen.h"
#include "screens/history_board/board_screen.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/board/first_run_offer.h"
#include "screens/main/header/channel_switcher.h"
#include "screens/main/header/channels/listen_channels_dialog.h"
#include "screens/main/header/config_chooser.h"
#include "screens/main/header/main_header.h"
#include "screens/main/header/settings_button.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/startup/main_cloud_probe.h"
#include "screens/main/views/view_area.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/setup_screen.h"
#include "services/activity/category_lines.h"
#include "services/alerts/emergency_carry.h"
#include "services/auth/account_service.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_store.h"
#include "services/device/main_screen_store.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_acks.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/fake_alert_player.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/test_gate.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "support/window_activation.h"
#include "ui/app_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "ui/snack_bar_view.h"
#include "ui/themed_button.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/corv_button.h"
#include "widgets/setup/first_run_dialog.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace corvane;
using backend::RouteRule;
using backend::testing::TestOffice;
using corvane::testing::ackFromElsewhere;
using corvane::testing::pageFromElsewhere;
using corvane::testing::settle;
using models::MainView;

namespace {

// What the header says while setup waits for the hidden one's save.
const QString kSetupWaitsNote =
    QStringLiteral("Setup is still saving the changes made before it closed. It opens once they are saved.");

struct TakeoverOnTopTest : corvane::testing::MainScreenFixture {
    int acknowledgementsPosted() const {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == u"AcknowledgeSignal") ++n;
        return n;
    }

    QString emergencyChannel() const { return pageService->session().emergencyChannelId.value_or(QString()); }

    // A selected channel that is not the emergency one.
    QString ordinaryChannel() const {
        for (const QString& id : pageService->session().selectedChannels())
            if (id != emergencyChannel()) return id;
        return {};
    }

    // The page as it comes in from the office, through the delivery coordinator.
    void arrive(const models::NotifySignalBroadcasted& page) { pageService->coordinator().deliverSignal(page); }

    void emergencyArrives(screens::MainScreen* made, const QString& id) {
        arrive(pageFromElsewhere(id, emergencyChannel(), QStringLiteral("EMERGENCY: Room 3")));
        ASSERT_TRUE(waitUntil([&] {
            return made->incoming()->takeoverView()->isVisible() && navigator->current() == made &&
                   !navigator->isAnimating();
        }));
    }

    QPushButton* acknowledgeButton(screens::MainScreen* made) const {
        return made->incoming()->takeoverView()->takeover()->acknowledgeButton();
    }

    // A click of the pointer where the user sees Acknowledge (at `at` inside it, its centre
    // by default), through the window, which hands it to whatever lies there.
    void clickAcknowledge(screens::MainScreen* made, std::optional<QPoint> at = std::nullopt) {
        QPushButton* ack = acknowledgeButton(made);
        ASSERT_TRUE(ack->isEnabled());
        const QPoint point = ack->mapTo(window.get(), at.value_or(ack->rect().center()));
        QWidget* hit = window->childAt(point);
        EXPECT_TRUE(hit == ack || ack->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "nothing");
        ASSERT_TRUE(window->windowHandle());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
    }

    void closeScreen() {
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
    }

    // An emergency answered here after the session expired, the post failing: with the
    // sign-out's last step held, or going on at once.
    void ackFailsAfterExpiry(bool signOutHeld);
};

bool shows(const QWidget* widget) { return widget && widget->isVisible(); }

// The board a fresh office starts with.
QList<models::LayoutItemSet> stockBoardSets() {
    const auto& columns = models::defaultBoardColumns();
    const QStringList names = {QStringLiteral("Who"), QStringLiteral("What"), QStringLiteral("Where")};
    QList<models::LayoutItemSet> sets;
    for (int c = 0; c < 3; ++c) {
        QList<models::LayoutItem> items;
        for (int i = 0; i < columns[c].size(); ++i)
            items.append(models::LayoutItem(columns[c][i], i, QStringLiteral("none")));
        sets << models::LayoutItemSet(names[c], 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
    }
    return sets;
}

// Work that waits on an answer the test holds, then opens its window.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> confirmOnceOpened(corvane::testing::TestGate* gate, QPointer<QWidget> context) {
    co_await qCoro(gate, &corvane::testing::TestGate::opened);
    if (!context) co_return;
    widgets::ConfirmText text;
    text.title = QStringLiteral("Remove the room?");
    text.confirm = QStringLiteral("Remove");
    text.key = QStringLiteral("late-confirm");
    co_await widgets::askConfirm(context, text);
}

// Every way a window of the main screen opens from work started before the emergency:
// its answer is held until the emergency shows, then let go. The takeover stays on top
// and takes a real click; what wanted to open waits for the emergency's end (dialogs and
// sheets) or is dropped (popups, menus and windows opened some other way).
TEST_F(TakeoverOnTopTest, WorkAnsweredDuringAnEmergencyOpensNothingOverTheTakeover) {
    corvane::testing::TestGate gate;
    QPointer<QWidget> stray;
    models::ChannelItem boardChannel;
    screens::BoardScreen* board = nullptr;
    struct Row {
        const char* name;
        MainView view;
        std::function<void(screens::MainScreen*)> prepare;  // before the tap
        std::function<void(screens::MainScreen*)> tap;      // its answer is held
        std::function<void()> release;
        std::function<QWidget*()> opened;
        bool waits;
    };
    const auto parkThen = [this](const QString& route) { backend->setRouteRule(route, RouteRule::parkAnswer()); };
    const auto releaseParked = [this] {
        backend->clearRouteRules();
        ASSERT_TRUE(waitUntil([this] { return backend->parkedAnswers() > 0; }));
        backend->releaseParkedAnswers();
    };
    const Row rows[] = {
        {"the channel chooser, its channel list held",
         MainView::classic,
         {},
         [&](screens::MainScreen* made) {
             parkThen(QStringLiteral("/query#QueryChannelList"));
             pageService->layouts().invalidateChannelCache();
             QTest::mouseClick(made->header()->channelSwitcher(), Qt::LeftButton);
             ASSERT_TRUE(waitUntil([this] { return backend->parkedAnswers() > 0; }));
         },
         releaseParked,
         [&] { return window->findChild<screens::ListenChannelsDialog*>(); },
         true},
        {"the history board's response sheet", MainView::history,
         [&](screens::MainScreen* made) {
             ASSERT_TRUE(waitUntil([&] {
                 board = made->views()->area()->findChild<screens::BoardScreen*>();
                 return board && board->isVisible() && !board->columns().isEmpty();
             }));
             boardChannel = board->columns().first();
         },
         [&](screens::MainScreen* made) {
             // The card's tap opens the sheet once its answer is in (BoardScreen::onTapCard).
             QObject::connect(&gate, &corvane::testing::TestGate::opened, made, [&] {
                 board->openResponseSheet(
                     pageFromElsewhere(QStringLiteral("p-1"), boardChannel.channelId(), QStringLiteral("Room 2")),
                     boardChannel);
             });
         },
         [&] { gate.open(); }, [&] { return window->findChild<ui::BottomSheet*>(); }, true},
        {"the first-run offer",
         MainView::classic,
         {},
         [&](screens::MainScreen* made) {
             const auto layout = corvane::testing::awaitTask(
                 pageService->layouts().queryLayoutById(QString::fromLatin1(TestOffice::layoutA)));
             ASSERT_TRUE(layout);
             const models::Layout stockBoard(layout->layoutId(), layout->accountId(), layout->name(),
                                             layout->isDefault(), layout->horizontalControlButtons(), stockBoardSets());
             ASSERT_TRUE(models::isUntouchedDefaultBoard(stockBoard));
             // The offer starts once the board's fresh layout is in.
             QObject::connect(&gate, &corvane::testing::TestGate::opened, made, [made, stockBoard] {
                 platform::startUnawaited(made->board()->firstRunOffer()->maybeOfferFirstRun(stockBoard),
                                          QStringLiteral("first run"));
             });
         },
         [&] { gate.open(); },
         [&] { return window->findChild<widgets::FirstRunDialog*>(); },
         true},
        {"a confirmation dialog",
         MainView::classic,
         {},
         [&](screens::MainScreen* made) {
             platform::startUnawaited(confirmOnceOpened(&gate, made), QStringLiteral("confirm"));
         },
         [&] { gate.open(); },
         [&] { return window->findChild<QDialog*>(QStringLiteral("late-confirm")); },
         true},
        {"a popup menu",
         MainView::classic,
         {},
         [&](screens::MainScreen* made) {
             QObject::connect(&gate, &corvane::testing::TestGate::opened, made, [&stray, made] {
                 auto* menu = new QMenu(made);
                 menu->addAction(QStringLiteral("Rename"));
                 menu->popup(made->mapToGlobal(QPoint(600, 700)));
                 stray = menu;
             });
         },
         [&] { gate.open(); },
         [&] { return stray.data(); },
         false},
        {"a dialog shown without the dialog helper",
         MainView::classic,
         {},
         [&](screens::MainScreen* made) {
             QObject::connect(&gate, &corvane::testing::TestGate::opened, made, [&stray, made] {
                 auto* dialog = new QDialog(made);
                 dialog->setWindowModality(Qt::WindowModal);
                 dialog->show();
                 stray = dialog;
             });
         },
         [&] { gate.open(); },
         [&] { return stray.data(); },
         false},
    };
    // A role that may apply starters, so the first-run offer is made on a stock board.
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QString::fromLatin1(TestOffice::ownerA),
                                  QStringLiteral("Ada"), models::Role::owner));
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setSimpleMode(false)));
        ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setMainView(row.view)));
        screens::MainScreen* made = open(false, [this](screens::MainScreenDeps& d) { d.account = &account; });
        ASSERT_TRUE(waitUntil([&] { return navigator->current() == made && !navigator->isAnimating(); }));
        if (row.prepare) {
            ASSERT_NO_FATAL_FAILURE(row.prepare(made));
        }
        ASSERT_TRUE(settle());
        ASSERT_TRUE(waitUntil([&] { return !navigator->isAnimating(); }));
        ASSERT_NO_FATAL_FAILURE(row.tap(made));

        ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, QStringLiteral("sos-late-%1").arg(n)));
        ASSERT_NO_FATAL_FAILURE(row.release());
        ASSERT_TRUE(settle());
        EXPECT_FALSE(shows(row.opened())) << "it opened over the takeover";
        EXPECT_EQ(navigator->current(), made);
        EXPECT_TRUE(made->incoming()->takeoverView()->isVisible());

        ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made));
        ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted() == n + 1; }));
        EXPECT_FALSE(made->incoming()->desk().takeoverShowing());
        if (row.waits) {
            EXPECT_TRUE(waitUntil([&] { return shows(row.opened()); })) << "it opens once the emergency ends";
        } else {
            ASSERT_TRUE(settle());
            EXPECT_FALSE(shows(row.opened())) << "dropped";
        }
        if (auto* dialog = qobject_cast<QDialog*>(row.opened())) dialog->reject();
        if (auto* sheet = qobject_cast<ui::BottomSheet*>(row.opened())) sheet->close();
        ASSERT_NO_FATAL_FAILURE(closeScreen());
        ++n;
    }
}

// Bars during an emergency: one that shows as it comes, the acknowledgement of another
// page by another computer, a note: none lies over any pixel of Acknowledge. A staying
// failure bar comes back once the emergency ends; passing notes are dropped.
TEST_F(TakeoverOnTopTest, NoSnackBarCoversTheTakeoversAcknowledge) {
    screens::MainScreen* made = open();
    ASSERT_TRUE(waitUntil([&] { return made->board() && made->board()->isVisible(); }));
    const QString failure = QStringLiteral("Not sent. Check the connection");
    ui::SnackBar failureBar;
    failureBar.text = failure;
    failureBar.persist = true;
    failureBar.action = ui::SnackBarAction{QStringLiteral("RETRY"), [] {}};
    messenger->show(failureBar);
    ASSERT_TRUE(waitUntil([&] { return messenger->isInPlace(); }));

    ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, QStringLiteral("sos-bars")));
    made->pageService().coordinator().deliverAck(
        ackFromElsewhere(QStringLiteral("other-page"), QStringLiteral("Desk 2")));
    ui::SnackBar note;
    note.text = QStringLiteral("Sending on “Front Desk”");
    messenger->show(note);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(messenger->isShowing());

    QPushButton* ack = acknowledgeButton(made);
    int covered = 0;
    for (int y = 0; y < ack->height(); ++y)
        for (int x = 0; x < ack->width(); ++x) {
            QWidget* hit = window->childAt(ack->mapTo(window.get(), QPoint(x, y)));
            if (hit != ack && !ack->isAncestorOf(hit)) ++covered;
        }
    EXPECT_EQ(covered, 0) << "pixels of Acknowledge under something else";
    // Its lowest row, where a bar at the window's bottom would lie, takes the click.
    ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made, QPoint(ack->width() / 2, ack->height() - 1)));
    ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted() == 1; }));

    ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == failure; })) << "the failure bar comes back";
    EXPECT_FALSE(messenger->hasBar(note.text));
    EXPECT_FALSE(messenger->hasBar(QStringLiteral("✓ Acknowledged by Desk 2")));
    ASSERT_NO_FATAL_FAILURE(closeScreen());
}

// An ordinary page during an unanswered emergency is kept (history) but neither ends the
// emergency nor sounds over its alarm; once the emergency is acknowledged it is the
// incoming page and alerts then, once, unless it was acknowledged meanwhile. A newer emergency does replace the
// older one.
TEST_F(TakeoverOnTopTest, OnlyAnAcknowledgementOrANewerEmergencyEndsAnEmergency) {
    struct Row {
        const char* name;
        bool pageAcknowledgedMeanwhile;
        bool newerEmergency;
        bool pageShowsAfter;
    };
    const Row rows[] = {{"a page still current", false, false, true},
                        {"a page acknowledged meanwhile", true, false, false},
                        {"behind a newer emergency", false, true, true}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++n;
        screens::MainScreen* made = open();
        ASSERT_TRUE(waitUntil([&] { return made->board() && made->board()->isVisible(); }));
        services::ArrivalsDesk& controller = made->incoming()->desk();
        auto& player = dynamic_cast<corvane::testing::FakeAlertPlayer&>(made->audioPlayer());
        const QString sos = QStringLiteral("sos-%1").arg(n);
        ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, sos));
        ASSERT_TRUE(waitUntil([&] { return player.playing && player.looping; }));

        const qsizetype toastsBefore = toasts->shown.size();
        const QString id = QStringLiteral("patient-ready-%1").arg(n);
        const QString channel = ordinaryChannel();
        ASSERT_FALSE(channel.isEmpty());
        const qsizetype plays = player.played.size();
        // Its own words: a toast of an earlier row's page may still come late.
        const QString words = QStringLiteral("Patient ready %1").arg(n);
        arrive(pageFromElsewhere(id, channel, words));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(controller.incoming());
        EXPECT_EQ(controller.incoming()->signalId(), sos) << "the emergency is still the incoming page";
        EXPECT_TRUE(made->incoming()->takeoverView()->isVisible());
        EXPECT_TRUE(player.playing) << "the alarm goes on";
        EXPECT_EQ(player.played.size(), plays) << "nothing sounds over the alarm";
        bool kept = false;
        for (const auto& page : made->signalStore().signalsFor(channel)) kept = kept || page.signalId() == id;
        EXPECT_TRUE(kept) << "the page is in the history";

        QString answered = sos;
        if (row.pageAcknowledgedMeanwhile) {
            made->pageService().coordinator().deliverAck(ackFromElsewhere(id, QStringLiteral("Desk 2")));
            ASSERT_TRUE(waitUntil([&] { return !controller.waitingPage(); })) << "the answer reaches the desk";
        }
        if (row.newerEmergency) {
            answered = QStringLiteral("sos-newer-%1").arg(n);
            arrive(pageFromElsewhere(answered, emergencyChannel(), QStringLiteral("EMERGENCY: Room 5")));
            ASSERT_TRUE(
                waitUntil([&] { return controller.incoming() && controller.incoming()->signalId() == answered; }));
            EXPECT_TRUE(made->incoming()->takeoverView()->isVisible());
            ASSERT_TRUE(waitUntil([&] { return player.playing; }));
        }
        // The toasts of this row's page (the record is the test's).
        const auto toastsOfThePage = [&] {
            return std::count_if(toasts->shown.cbegin() + toastsBefore, toasts->shown.cend(),
                                 [&](const auto& toast) { return toast.body.contains(words); });
        };
        EXPECT_EQ(toastsOfThePage(), 0) << "no toast while it waits";
        const int posted = acknowledgementsPosted();
        const qsizetype playsBefore = player.played.size();
        ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made));
        ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted() == posted + 1; }));
        EXPECT_FALSE(controller.takeoverShowing());
        if (row.pageShowsAfter) {
            ASSERT_TRUE(controller.incoming());
            EXPECT_EQ(controller.incoming()->signalId(), id);
            // It comes up with its own alert, once: its sound (not looped) and its toast.
            ASSERT_TRUE(waitUntil([&] { return player.played.size() == playsBefore + 1 && toastsOfThePage() == 1; }));
            EXPECT_FALSE(player.looping);
        } else {
            EXPECT_FALSE(controller.incoming());
        }
        ASSERT_TRUE(settle());
        EXPECT_EQ(player.played.size(), playsBefore + (row.pageShowsAfter ? 1 : 0)) << "it sounds once, or not at all";
        EXPECT_EQ(toastsOfThePage(), row.pageShowsAfter ? 1 : 0);
        if (!row.pageShowsAfter) {
            EXPECT_FALSE(player.playing) << "acknowledged, the alarm stops";
        }
        ASSERT_NO_FATAL_FAILURE(closeScreen());
    }
}

// The first-run offer open when an emergency comes is closed by the takeover, but it was
// not answered: it is made again once the emergency ends, and only the answer marks it.
TEST_F(TakeoverOnTopTest, AFirstRunOfferClosedByAnEmergencyIsMadeAgainOnceItEnds) {
    {
        auto service = makePageService();
        const QList<models::LayoutItemSet> stock = stockBoardSets();
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA), stock)));
    }
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QString::fromLatin1(TestOffice::ownerA),
                                  QStringLiteral("Ada"), models::Role::owner));
    screens::MainScreen* made = open(false, [this](screens::MainScreenDeps& d) { d.account = &account; });
    const auto offer = [&] { return window->findChild<widgets::FirstRunDialog*>(); };
    ASSERT_TRUE(waitUntil([&] { return shows(offer()); }));

    ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, QStringLiteral("sos-first-run")));
    ASSERT_TRUE(waitUntil([&] { return !shows(offer()); }));
    EXPECT_FALSE(corvane::testing::awaitTask(services::DeviceStore(prefs).firstRunOffered()));
    ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made));
    ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return shows(offer()); })) << "offered again";

    offer()->reject();
    ASSERT_TRUE(waitUntil([&] { return corvane::testing::awaitTask(services::DeviceStore(prefs).firstRunOffered()); }));
    ASSERT_NO_FATAL_FAILURE(closeScreen());
}

// The sign-out's last work before the login screen (the display's wake lock let go),
// held until the test lets it on.
QCoro::Task<void> wakeLockLetGo(corvane::testing::TestGate* gate, int* asked) {
    ++*asked;
    if (!gate->isOpen()) co_await qCoro(gate, &corvane::testing::TestGate::opened);
}

// An expired session's sign-out waits for the emergency's answer. When that answer's post
// fails, the session it could be retried in is gone: the note says so and offers no RETRY,
// on whatever screen is up when the answer comes: the main screen while the sign-out's last
// step is held, or the login screen the sign-out already put in its place.
void TakeoverOnTopTest::ackFailsAfterExpiry(bool signOutHeld) {
    corvane::testing::CategoryLines signOutLines("corvane.signout");
    corvane::testing::TestGate wakeLock;
    int wakeLockAsked = 0;
    const QString failed = QStringLiteral("Acknowledge failed. Not recorded on the server");
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QString::fromLatin1(TestOffice::ownerA),
                                  QStringLiteral("Ada"), models::Role::owner));
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) {
        d.account = &account;
        if (signOutHeld) d.signOut.releaseWakeLock = [&] { return wakeLockLetGo(&wakeLock, &wakeLockAsked); };
    });
    ASSERT_TRUE(waitUntil([&] { return navigator->current() == made && !navigator->isAnimating(); }));
    // A token within its last half minute, which nothing can renew.
    token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA, 29);
    QCoro::Task<void> connecting =
        pageService->connect(QStringLiteral("dev-1"), QString::fromLatin1(TestOffice::ownerA), QString(), token);
    corvane::testing::awaitTask(std::move(connecting));
    ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, QStringLiteral("sos-expired")));
    // The hub drops this computer; its reconnect finds the session expired.
    backend->setDeviceCut(QStringLiteral("dev-1"), true);
    ASSERT_TRUE(
        waitUntil([&] { return !signOutLines.lines().filter(QStringLiteral("waits until the emergency")).isEmpty(); }));
    const auto onLoginScreen = [&] {
        return navigator->current() && navigator->current()->objectName() == QLatin1String("loginScreen") &&
               !navigator->isAnimating();
    };

    RouteRule refused = RouteRule::forceStatus(500, 1);
    // Not held: the answer comes only once the sign-out has replaced the screen.
    refused.park = !signOutHeld;
    backend->setRouteRule(QStringLiteral("/command#AcknowledgeSignal"), refused);
    ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made));
    if (!signOutHeld) {
        ASSERT_TRUE(waitUntil([&] { return onLoginScreen() && screen.isNull() && backend->parkedAnswers() == 1; }))
            << "the sign-out went on at once";
        EXPECT_FALSE(messenger->hasBar(services::IncomingAcks::kSessionEndedText));
        backend->releaseParkedAnswers();
    }
    ASSERT_TRUE(waitUntil([&] { return messenger->hasBar(services::IncomingAcks::kSessionEndedText); }));
    EXPECT_FALSE(messenger->hasBar(failed));
    ASSERT_TRUE(messenger->currentView());
    EXPECT_EQ(messenger->currentView()->actionButton(), nullptr) << "a retry that can only fail";

    wakeLock.open();
    ASSERT_TRUE(waitUntil(onLoginScreen));
    EXPECT_FALSE(messenger->hasBar(failed));
    if (!signOutHeld) {
        EXPECT_EQ(wakeLockAsked, 0);
    }
    backend->setDeviceCut(QStringLiteral("dev-1"), false);
    navigator->setRoot(new QWidget);
    ASSERT_TRUE(waitUntil([this] { return screen.isNull() && pageService.isNull(); }));
}

TEST_F(TakeoverOnTopTest, AnAcknowledgementThatFailsAfterTheSessionExpiredOffersNoRetry) { ackFailsAfterExpiry(true); }

TEST_F(TakeoverOnTopTest, AnAcknowledgementThatFailsOnceTheSignOutReplacedTheScreenIsToldOnTheLoginScreen) {
    ackFailsAfterExpiry(false);
}

// A board with a column to edit that is no untouched stock board (no first-run offer).
QList<models::LayoutItemSet> editedBoardSets() {
    const QList<models::LayoutItem> who = {models::LayoutItem(QStringLiteral("Dr. Lee"), 0, QStringLiteral("none"))};
    return {models::LayoutItemSet(QStringLiteral("Who"), 1, QStringLiteral("white"), QStringLiteral("black"), QString(),
                                  who)};
}

// Every route change that would leave the main screen, asked by the session itself or by
// work started before the emergency: while the emergency is unanswered the takeover stays
// on top with its alarm and takes a real click on Acknowledge, which posts; then the change
// that waited happens. The user's own sign-out is the change that goes ahead after it.
TEST_F(TakeoverOnTopTest, RouteChangesWaitUntilTheEmergencyIsAnswered) {
    corvane::testing::CategoryLines signOutLines("corvane.signout");
    const auto signOutWaits = [&] {
        return signOutLines.lines().filter(QStringLiteral("waits until the emergency")).size();
    };
    const QString firstToken = token;
    int probes = 0;
    const auto reachableCloud = [&probes](screens::MainScreenDeps& d) {
        d.cloudProbe = [&probes]() -> QCoro::Task<bool> {
            ++probes;
            co_return true;
        };
    };
    corvane::testing::TestGate wakeLock;
    int wakeLockAsked = 0;
    QPointer<screens::SetupScreen> hiddenSetup;
    const auto onTop = [this](const char* name) {
        return navigator->current() && navigator->current()->objectName() == QLatin1String(name) &&
               !navigator->isAnimating();
    };
    // Settings, then one of its choices, as the user opens it.
    const auto choose = [](screens::MainScreen* made, const QString& label) {
        made->header()->settingsButton()->click();
        ui::AppDialog* chooser = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (chooser = made->findChild<ui::AppDialog*>("configChooser")); }));
        QTest::mouseClick(chooser->findChild<widgets::CorvButton*>(QStringLiteral("config-") + label), Qt::LeftButton);
    };
    struct Row {
        const char* name;
        bool resumedWithoutCloud;
        std::function<void()> prepare;  // before the screen opens
        std::function<void(screens::MainScreenDeps&)> adjust;
        std::function<void(screens::MainScreen*)> before;  // before the emergency
        std::function<void(screens::MainScreen*)> ask;     // during it: the change is asked for
        std::function<bool()> changed;
    };
    const Row rows[] = {
        {"the cloud's return found by the probe's timer",
         true,
         {},
         reachableCloud,
         {},
         [&](screens::MainScreen*) {
             timers->advance(screens::MainCloudProbe::kPeriod.count());
             ASSERT_TRUE(waitUntil([&] { return probes == 1; }));
         },
         [&] { return onTop("bootScreen"); }},
        {"the cloud's return found on the return to the foreground",
         true,
         {},
         reachableCloud,
         {},
         [&](screens::MainScreen*) {
             corvane::testing::leaveAndReturnToForeground(window->windowHandle());
             ASSERT_TRUE(waitUntil([&] { return probes == 1; }));
         },
         [&] { return onTop("bootScreen"); }},
        {"setup opening by itself once the one the last emergency took away has saved",
         false,
         [&] {
             auto service = makePageService();
             ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
                 corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA), editedBoardSets())));
             // Front Desk alone carries the board, so a save writes it in place.
             backend->state()
                 .account(QString::fromLatin1(TestOffice::accountA))
                 ->channel(QString::fromLatin1(TestOffice::accountChannelA))
                 ->layoutId.clear();
         },
         {},
         [&](screens::MainScreen* made) {
             ASSERT_NO_FATAL_FAILURE(choose(made, QStringLiteral("Setup")));
             ASSERT_TRUE(waitUntil([&] {
                 hiddenSetup = qobject_cast<screens::SetupScreen*>(navigator->current());
                 return hiddenSetup && !hiddenSetup->buttons().mainLoading() && !navigator->isAnimating();
             }));
             ASSERT_FALSE(hiddenSetup->buttons().mainSets().isEmpty());
             // One board write is out, its answer held.
             backend->setRouteRule(QStringLiteral("/command#ReplaceLayoutItemSets"), RouteRule::parkAnswer());
             QList<models::LayoutItem>& who = hiddenSetup->buttons().mainSets()[0].items;
             who << models::LayoutItem(QStringLiteral("Dr. Kim"), who.size());
             hiddenSetup->buttons().scheduleMainPersist();
             ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
             // An earlier emergency takes setup away, still writing; answered, Setup is pressed again.
             ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, QStringLiteral("sos-setup-first")));
             ASSERT_TRUE(hiddenSetup);
             const int posted = acknowledgementsPosted();
             ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made));
             ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted() == posted + 1; }));
             ASSERT_NO_FATAL_FAILURE(choose(made, QStringLiteral("Setup")));
             // Not settle(): it would wait for the held write to time out.
             ASSERT_TRUE(waitUntil([&] { return messenger->hasBar(kSetupWaitsNote); }));
             ASSERT_EQ(navigator->current(), made) << "it waits for the hidden setup's save";
         },
         [&](screens::MainScreen*) {
             backend->clearRouteRules();
             backend->releaseParkedAnswers();
             ASSERT_TRUE(waitUntil([&] { return hiddenSetup.isNull(); })) << "the hidden setup saved and went";
         },
         [&] { return qobject_cast<screens::SetupScreen*>(navigator->current()) && !navigator->isAnimating(); }},
        {"a session that expires",
         false,
         // A token within its last half minute, which nothing can renew.
         [&] { token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA, 29); },
         {},
         [&](screens::MainScreen*) {
             QCoro::Task<void> connecting = pageService->connect(
                 QStringLiteral("dev-1"), QString::fromLatin1(TestOffice::ownerA), QString(), token);
             corvane::testing::awaitTask(std::move(connecting));
         },
         [&](screens::MainScreen*) {
             // The hub drops this computer; its reconnect finds the session expired.
             backend->setDeviceCut(QStringLiteral("dev-1"), true);
             ASSERT_TRUE(waitUntil([&] { return signOutWaits() == 1; }));
         },
         [&] {
             return onTop("loginScreen") &&
                    signOutMessages == QStringList{QStringLiteral("Session expired. Please sign in")};
         }},
        {"the user's own sign-out, under way when the emergency came",
         false,
         {},
         [&](screens::MainScreenDeps& d) {
             d.signOut.releaseWakeLock = [&] { return wakeLockLetGo(&wakeLock, &wakeLockAsked); };
         },
         [&](screens::MainScreen* made) {
             ASSERT_NO_FATAL_FAILURE(choose(made, QStringLiteral("Account")));
             ASSERT_TRUE(waitUntil([&] {
                 return qobject_cast<screens::AccountScreen*>(navigator->current()) && !navigator->isAnimating();
             }));
             auto* signOut = navigator->current()->findChild<QWidget*>(QStringLiteral("account-sign-out"));
             ASSERT_TRUE(signOut);
             QTest::mouseClick(signOut, Qt::LeftButton);
             QWidget* confirm = nullptr;
             ASSERT_TRUE(waitUntil([&] {
                 confirm = window->findChild<QWidget*>(QStringLiteral("sign-out-dialog-confirm"));
                 return confirm && confirm->isVisible();
             }));
             QTest::mouseClick(confirm, Qt::LeftButton);
             ASSERT_TRUE(waitUntil([&] { return wakeLockAsked == 1; }));
         },
         [&](screens::MainScreen*) {
             wakeLock.open();
             ASSERT_TRUE(waitUntil([&] { return signOutWaits() == 1; }));
         },
         [&] { return onTop("loginScreen") && signOutMessages == QStringList{QString()}; }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++n;
        // A sign-out of the row before cleared the account.
        account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA),
                                      QString::fromLatin1(TestOffice::ownerA), QStringLiteral("Ada"),
                                      models::Role::owner));
        token = firstToken;
        probes = 0;
        signOutLines.clear();
        signOutMessages.clear();
        if (row.prepare) {
            ASSERT_NO_FATAL_FAILURE(row.prepare());
        }
        screens::MainScreen* made = open(row.resumedWithoutCloud, [&](screens::MainScreenDeps& d) {
            d.account = &account;
            if (row.adjust) row.adjust(d);
        });
        ASSERT_TRUE(waitUntil([&] { return navigator->current() == made && !navigator->isAnimating(); }));
        if (row.before) {
            ASSERT_NO_FATAL_FAILURE(row.before(made));
        }
        auto& player = dynamic_cast<corvane::testing::FakeAlertPlayer&>(made->audioPlayer());
        ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, QStringLiteral("sos-route-%1").arg(n)));

        ASSERT_NO_FATAL_FAILURE(row.ask(made));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(row.changed()) << "it went ahead during the emergency";
        EXPECT_EQ(navigator->current(), made);
        EXPECT_TRUE(made->incoming()->takeoverView()->isVisible());
        EXPECT_TRUE(player.playing && player.looping) << "the alarm goes on";

        const int posted = acknowledgementsPosted();
        ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made));
        ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted() == posted + 1; }));
        EXPECT_TRUE(waitUntil(row.changed)) << "it goes ahead once the emergency is answered";

        backend->setDeviceCut(QStringLiteral("dev-1"), false);
        navigator->setRoot(new QWidget);
        // A route back's session hears on until the next session's hub does; the boot screen
        // here is a stand-in that connects nothing, so its hub's word is given here.
        ASSERT_TRUE(waitUntil([this] { return screen.isNull(); }));
        carry->handOver();
        ASSERT_TRUE(waitUntil([this] { return pageService.isNull(); }));
    }
}

}  // namespace

namespace {

// The route back that waited for the emergency's answer waits on while the page that
// waited behind the emergency shows: that page comes up, sounds and is seen, and the
// route back goes on once it is down (here, answered on another computer).
TEST_F(TakeoverOnTopTest, ARouteBackThatWaitedForTheAnswerLetsThePageBehindItBeSeen) {
    int probes = 0;
    screens::MainScreen* made = open(true, [&probes](screens::MainScreenDeps& d) {
        d.cloudProbe = [&probes]() -> QCoro::Task<bool> {
            ++probes;
            co_return true;
        };
    });
    ASSERT_TRUE(waitUntil([&] { return navigator->current() == made && !navigator->isAnimating(); }));
    services::ArrivalsDesk& controller = made->incoming()->desk();
    auto& player = dynamic_cast<corvane::testing::FakeAlertPlayer&>(made->audioPlayer());
    ASSERT_NO_FATAL_FAILURE(emergencyArrives(made, QStringLiteral("sos-before-route-back")));
    timers->advance(screens::MainCloudProbe::kPeriod.count());
    ASSERT_TRUE(waitUntil([&] { return probes == 1; }));
    const QString id = QStringLiteral("page-behind-the-emergency");
    arrive(pageFromElsewhere(id, ordinaryChannel(), QStringLiteral("Room 1 ready")));
    ASSERT_TRUE(settle());
    ASSERT_EQ(bootScreensMade, 0);

    const qsizetype plays = player.played.size();
    const int posted = acknowledgementsPosted();
    ASSERT_NO_FATAL_FAILURE(clickAcknowledge(made));
    ASSERT_TRUE(waitUntil([&] { return acknowledgementsPosted() == posted + 1; }));
    ASSERT_TRUE(waitUntil([&] { return controller.incoming() && controller.incoming()->signalId() == id; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(bootScreensMade, 0) << "the page that waited is not taken away";
    EXPECT_EQ(navigator->current(), made);
    ASSERT_TRUE(controller.incoming());
    EXPECT_EQ(controller.incoming()->signalId(), id);
    EXPECT_EQ(player.played.size(), plays + 1) << "it sounded as it came up";

    pageService->coordinator().deliverAck(ackFromElsewhere(id, QStringLiteral("Desk 2")));
    EXPECT_TRUE(waitUntil([&] { return bootScreensMade == 1; })) << "down, it lets the route back go on";
}

}  // namespace
