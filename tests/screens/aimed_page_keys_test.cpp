// A key acts on the page the user aimed it at: the focus reaches a control that answers
// the page shown (a quick reply, the banner's Acknowledge, the takeover's Acknowledge),
// another computer's page takes that page's place, then Space or Enter. Nothing answers
// the new page unseen: the focus has left the control for a place where a key presses
// nothing, and that place says what changed. Run off screen and, by the test command,
// under X11 with a window manager.

#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_service.h"
#include "support/accessible_controls.h"
#include "support/key_sweep.h"
#include "support/main_screen_fixture.h"
#include "support/page_samples.h"
#include "support/wait_until.h"
#include "ui/aimed_subject.h"
#include "ui/focus_guard.h"
#include "ui/navigator.h"
#include "ui/themed_button.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/alerts/quick_reply_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>

namespace corvane::testing {
namespace {

using backend::testing::TestOffice;

struct AimedCase {
    const char* name;
    // Both pages are emergencies: the newer takes the older's place on the takeover.
    bool emergency;
    // The control aimed at, once the first page shows.
    std::function<QWidget*(screens::MainScreen*)> control;
    // The part that control lies in: the focus leaves it.
    std::function<QWidget*(screens::MainScreen*)> part;
    Qt::Key key = Qt::Key_Space;
    bool quickReplies = true;
};

void PrintTo(const AimedCase& c, std::ostream* os) { *os << c.name; }

QWidget* aimedQuickReply(screens::MainScreen* m) {
    const auto& buttons = m->incoming()->replyGridView()->grid()->buttons();
    return buttons.isEmpty() ? nullptr : buttons.first();
}

QWidget* aimedGrid(screens::MainScreen* m) { return m->incoming()->replyGridView(); }

QWidget* aimedBannerAcknowledge(screens::MainScreen* m) {
    QWidget* ack = m->incoming()->bannerView()->classicBanner()->acknowledgeButton();
    return ack && ack->isVisible() ? ack : nullptr;
}

QWidget* aimedBanner(screens::MainScreen* m) { return m->incoming()->bannerView(); }

QWidget* aimedTakeoverAcknowledge(screens::MainScreen* m) {
    return m->incoming()->takeoverView()->takeover()->acknowledgeButton();
}

QWidget* aimedTakeover(screens::MainScreen* m) { return m->incoming()->takeoverView()->takeover(); }

const AimedCase kAimedCases[] = {
    {"quickReply", false, aimedQuickReply, aimedGrid},
    {"quickReplyByEnter", false, aimedQuickReply, aimedGrid, Qt::Key_Return},
    {"bannerAcknowledge", false, aimedBannerAcknowledge, aimedBanner, Qt::Key_Space, false},
    {"bannerAcknowledgeByEnter", false, aimedBannerAcknowledge, aimedBanner, Qt::Key_Return, false},
    {"takeoverAcknowledge", true, aimedTakeoverAcknowledge, aimedTakeover},
    {"takeoverAcknowledgeByEnter", true, aimedTakeoverAcknowledge, aimedTakeover, Qt::Key_Return},
};

struct AimedPageKeysTest : MainScreenFixture, ::testing::WithParamInterface<AimedCase> {
    QString channel() const {
        return GetParam().emergency ? pageService->session().emergencyChannelId.value_or(QString())
                                    : QString::fromLatin1(TestOffice::masterA);
    }

    // The main screen with the first page in and its control shown.
    screens::MainScreen* withFirstPage() {
        screens::MainScreen* main = open();
        EXPECT_TRUE(settle());
        main->incoming()->desk().replies().setQuickRepliesShown(GetParam().quickReplies);
        pageService->coordinator().deliverSignal(
            pageFromElsewhere(QStringLiteral("aimed-a"), channel(), QStringLiteral("Room 10")));
        EXPECT_TRUE(waitUntil([&] {
            QWidget* control = GetParam().control(main);
            return control && control->isVisible() && control->isEnabled() && !navigator->isAnimating();
        }));
        return main;
    }

    qsizetype commands() const { return backend->requestsTo(QStringLiteral("/command")).size(); }
};

TEST_P(AimedPageKeysTest, APageThatTakesTheAimedPagesPlaceIsNotAnsweredByTheNextKey) {
    screens::MainScreen* main = withFirstPage();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(activate(window.get()));
    QWidget* control = GetParam().control(main);
    ASSERT_TRUE(focusOn(window.get(), control));
    const qsizetype before = commands();

    // Another computer's page, with the same replies, takes the first one's place.
    pageService->coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("aimed-b"), channel(), QStringLiteral("Room 11")));
    services::ArrivalsDesk& controller = main->incoming()->desk();
    ASSERT_TRUE(waitUntil([&] { return controller.incoming() && controller.incoming()->signalId() == "aimed-b"; }));
    ASSERT_TRUE(settle());

    // The focus left the control for a place where a key presses nothing, which says what changed.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QWidget* part = GetParam().part(main);
    EXPECT_FALSE(focus == part || part->isAncestorOf(focus)) << focus->objectName().toStdString();
    EXPECT_FALSE(ui::FocusGuard::isActing(focus)) << focus->objectName().toStdString();
    EXPECT_TRUE(ui::AimedSubject::toldAt(focus).contains(QStringLiteral("Room 11")))
        << ui::AimedSubject::toldAt(focus).toStdString();
    EXPECT_TRUE(focus->accessibleDescription().contains(QStringLiteral("Room 11")));
    EXPECT_EQ(startPlaceFault(focus), "");

    pressKey(window.get(), GetParam().key);
    ASSERT_TRUE(settle());
    EXPECT_EQ(commands(), before) << "the key answered a page it was not aimed at";
    ASSERT_TRUE(controller.incoming());
    EXPECT_EQ(controller.incoming()->signalId(), QStringLiteral("aimed-b"));
}

// A press of the pointer begun on the first page and let go once the second took its
// place answers neither: the user aimed at the first.
TEST_P(AimedPageKeysTest, APressBegunOnTheReplacedPageAnswersNothing) {
    screens::MainScreen* main = withFirstPage();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settle());
    QWidget* control = GetParam().control(main);
    ASSERT_TRUE(control);
    const qsizetype before = commands();
    QTest::mousePress(control, Qt::LeftButton);
    pageService->coordinator().deliverSignal(
        pageFromElsewhere(QStringLiteral("aimed-b"), channel(), QStringLiteral("Room 11")));
    services::ArrivalsDesk& controller = main->incoming()->desk();
    ASSERT_TRUE(waitUntil([&] { return controller.incoming() && controller.incoming()->signalId() == "aimed-b"; }));
    ASSERT_TRUE(control->isVisible());
    // The pointer leaves the control and comes back while held, as a hand does.
    QTest::mouseMove(control, QPoint(-20, -20));
    QTest::mouseMove(control, control->rect().center());
    QTest::mouseRelease(control, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(commands(), before) << "the click answered a page it was not aimed at";
    // The next click, aimed at the page shown, answers it.
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return commands() > before; }));
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, AimedPageKeysTest, ::testing::ValuesIn(kAimedCases),
                         [](const ::testing::TestParamInfo<AimedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane::testing
