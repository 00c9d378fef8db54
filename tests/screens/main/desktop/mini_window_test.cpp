// The mini window on a constructed main screen: the compact panel is the whole
// window, on its own background, and the full screen under it neither shows nor
// takes a click; the same once an emergency taken in mini mode has gone.

#include "screens/main/board/board_pane.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/shell/main_frame.h"
#include "screens/main/views/mini_button.h"
#include "services/incoming/arrivals_desk.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/board_button.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "support/window_harness.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::services::WindowMode;
using corvane::testing::boardColumn;

namespace {

struct MiniWindowTest : corvane::testing::MainScreenFixture {
    // The desktop window; it outlives the screen, whose close may start a last mode change.
    std::unique_ptr<corvane::testing::WindowHarness> desk = std::make_unique<corvane::testing::WindowHarness>();

    void TearDown() override {
        MainScreenFixture::TearDown();
        if (desk) (void)desk->waitUntil([&] { return desk->service.windowState().isSettled(); });
        desk.reset();
    }

    // Every pixel of the window is the panel's, and no board button shows or takes a click.
    void expectThePanelAlone(screens::MainScreen* made, const QList<QPointer<widgets::CorvButton>>& board) {
        QWidget* host = made->views()->compactPanel();
        ASSERT_TRUE(host->isVisible());
        ASSERT_EQ(QRect(host->mapTo(window.get(), QPoint()), host->size()), window->rect());
        ASSERT_TRUE(corvane::testing::settle());
        const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage panel = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, panel) << "nothing of the full screen shows through the panel";
        for (const QPointer<widgets::CorvButton>& button : board) {
            ASSERT_TRUE(button);
            EXPECT_FALSE(button->isVisible()) << button->label().toStdString();
            QSignalSpy taps(button.data(), &widgets::CorvButton::tapped);
            const QPoint at = button->mapTo(window.get(), button->rect().center());
            if (!window->rect().contains(at)) continue;
            EXPECT_TRUE(host->isAncestorOf(window->childAt(at)) || window->childAt(at) == host)
                << button->label().toStdString() << " lies under the panel";
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            EXPECT_EQ(taps.count(), 0) << button->label().toStdString() << " took a click";
        }
    }
};

models::NotifySignalBroadcasted miniEmergency(const QString& channel) {
    models::SignalFields fields;
    fields.messageName = QStringLiteral("NotifySignalBroadcasted");
    fields.signalId = QStringLiteral("sos-mini");
    fields.message = QStringLiteral("EMERGENCY");
    fields.channels = {channel};
    return models::NotifySignalBroadcasted(fields, fields.signalId);
}

TEST_F(MiniWindowTest, ThePanelIsTheWholeWindowAndTheBoardIsOutOfReach) {
    screens::MainScreen* made = open(false, [&](screens::MainScreenDeps& d) { d.window = &desk->service; });
    // A board with buttons, as a new office has it.
    ASSERT_TRUE(corvane::testing::awaitTask(made->pageService().layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(backend::testing::TestOffice::layoutA),
        {boardColumn(QStringLiteral("Who"), {QStringLiteral("Hygienist"), QStringLiteral("Assistant")}),
         boardColumn(QStringLiteral("Where"), {QStringLiteral("Op 1"), QStringLiteral("Op 2")})})));
    made->pageService().layouts().invalidateChannelCache();
    made->shell().requestMainLayout();
    ASSERT_TRUE(waitUntil([&] { return made->board() && made->board()->boardButton(1, 1); }));
    QList<QPointer<widgets::CorvButton>> board;
    for (widgets::CorvButton* b : made->frame()->viewSlot()->findChildren<widgets::CorvButton*>())
        if (b->isVisible()) board << b;
    ASSERT_FALSE(board.isEmpty());

    QTest::mouseClick(made->views()->miniButton(), Qt::LeftButton);
    ASSERT_TRUE(desk->waitUntil([&] { return desk->service.windowState().isSettledIn(WindowMode::mini); }));
    // The runner shrinks the real window; the fake one does not.
    window->resize(360, 340);
    ASSERT_TRUE(waitUntil([&] { return made->views()->compactPanel()->isVisible(); }));
    expectThePanelAlone(made, board);

    // An emergency takes the full window, and its acknowledgement gives the panel back.
    const QString channel = made->pageService().session().emergencyChannelId.value_or(QStringLiteral("emergency"));
    made->pageService().coordinator().deliverSignal(miniEmergency(channel));
    ASSERT_TRUE(desk->waitUntil([&] { return desk->service.windowState().isSettledIn(WindowMode::normal); }));
    ASSERT_TRUE(waitUntil([&] { return !made->views()->compactPanel()->isVisible(); }));
    models::SignalFields ack;
    ack.messageName = QStringLiteral("NotifySignalAcknowledged");
    ack.signalId = QStringLiteral("sos-mini");
    made->pageService().coordinator().deliverAck(models::NotifySignalAcknowledged(ack, QStringLiteral("Desk 2")));
    ASSERT_TRUE(desk->waitUntil([&] { return desk->service.windowState().isSettledIn(WindowMode::mini); }));
    ASSERT_TRUE(waitUntil([&] { return made->views()->compactPanel()->isVisible(); }));
    ASSERT_FALSE(made->incoming()->desk().incoming());
    expectThePanelAlone(made, board);
}

}  // namespace
