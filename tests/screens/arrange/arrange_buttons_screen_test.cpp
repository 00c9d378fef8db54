/*
 * Drives the arrange-buttons screen from its own calls and from simulated mouse input, then checks
 * the columns it shows and what it hands back through its callbacks. The fixture builds the screen
 * with those callbacks wired to one recording object, which counts calls and keeps every
 * arrangement handed on. Adds and removes stay suspended until a test answers them, so the busy
 * state in between can be examined. Tests therefore start such a task, check the screen, answer,
 * and only then await the task; awaiting first would wait for an answer nobody gives.
 */
#include "screens/arrange/arrange_buttons_screen.h"
#include "screens/arrange/arrange_widgets.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace corvane::testing {

using screens::ArrangeButtonRef;
using screens::ArrangeButtonsScreen;
using screens::ArrangeButtonsSpec;
using screens::ArrangeDrag;

namespace {

// Each item's second argument is its index in the list, so {"A", "B", "C"} gives A 0, B 1 and C 2.
// The tests read this order back as the account's own.
models::LayoutItemSet screenTestSet(const QString& name, const QStringList& screenColumnLabels) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < screenColumnLabels.size(); ++i) items << models::LayoutItem(screenColumnLabels[i], i);
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

// The setup screen's side, answering each call when the test says so.
class SetupSide final : public QObject {
    Q_OBJECT
public:
    // One entry for each hand-over, in order. An empty optional is what a reset hands on: no
    // arrangement for this device any more.
    QList<std::optional<models::ButtonArrangement>> changes;
    int loads = 0;
    int adds = 0;
    int removes = 0;
    // Calls suspended in add() or remove(), raised just before the wait and lowered once it is
    // answered. Tests poll it to know that an answer will find a listener.
    int waiting = 0;
    bool loadFails = false;
    QList<services::BucketButton> bucket;

    QCoro::Task<void> changed(std::optional<models::ButtonArrangement> a) {
        changes << a;
        co_return;
    }
    QCoro::Task<QList<services::BucketButton>> load() {
        ++loads;
        // Thrown inside a coroutine, so the error reaches whoever awaits the task and not the
        // plain call that made it.
        if (loadFails) throw std::runtime_error("boards did not load");
        QList<services::BucketButton> out = bucket;
        co_return out;
    }
    // Counts the call at once, then waits for answer(). A false answer gives back no item, a true
    // one a fixed item, whichever button was passed in.
    QCoro::Task<std::optional<models::LayoutItem>> add(services::BucketButton) {
        ++adds;
        ++waiting;
        // The signal is not remembered: an answer given before this wait begins is lost, and one
        // answer ends every wait in progress, adds and removes alike.
        const bool ok = co_await qCoro(this, &SetupSide::answered);
        --waiting;
        if (!ok) co_return std::nullopt;
        // The label differs from the panel button's on purpose of the check: a column showing
        // "Shared" proves that the returned item was placed, not the dragged one. The bid is what
        // the stored key is later matched against.
        co_return models::LayoutItem(QStringLiteral("Shared"), 0, QStringLiteral("none"),
                                     QStringLiteral("bid=ab12cd34;"));
    }
    QCoro::Task<bool> remove(models::LayoutItem) {
        ++removes;
        ++waiting;
        const bool ok = co_await qCoro(this, &SetupSide::answered);
        --waiting;
        co_return ok;
    }
    void answer(bool ok) { emit answered(ok); }

signals:
    void answered(bool ok);
};

// Every button made here carries the same bid as the item add() returns; only the label varies.
services::BucketButton bucketButton(const QString& label) {
    services::BucketButton b;
    b.item = models::LayoutItem(label, 0, QStringLiteral("none"), QStringLiteral("bid=ab12cd34;"));
    b.purpose = models::ButtonPurpose::who;
    b.channels = {QStringLiteral("Hygiene")};
    return b;
}

// Reads the labels from the screen's column model, not from its widgets. The column must exist,
// since at() does not accept an index out of range.
QStringList screenColumnLabels(const ArrangeButtonsScreen& s, int column) {
    QStringList out;
    for (const ArrangeButtonRef& b : s.columns().columns().at(column).buttons) out << b->item.value();
    return out;
}

}  // namespace

// The recording side is declared before the window, so it outlives the screen whose callbacks
// point into it. The screen belongs to the window, and the guarded pointer turns null when the
// window is deleted.
struct ArrangeScreenTest : ::testing::Test {
    SetupSide side;
    std::unique_ptr<QWidget> window;
    QPointer<ArrangeButtonsScreen> screen;

    // May be called again within a test: the new window replaces the old one and deletes its
    // screen, while the side keeps its counts and changes. The stored arrangement is taken by
    // value, so a caller may pass one from the side's list and clear that list afterwards.
    ArrangeButtonsScreen* make(bool editor, std::optional<models::ButtonArrangement> stored = std::nullopt,
                               int minColumns = 0) {
        ArrangeButtonsSpec spec;
        spec.channelName = QStringLiteral("Main");
        spec.itemSets = {screenTestSet("One", {"A", "B", "C"}), screenTestSet("Two", {"X"})};
        spec.purposes = models::LayoutPurposes::of(spec.itemSets, std::nullopt, false);
        spec.arrangement = stored;
        spec.minColumns = minColumns;
        spec.onChanged = [this](std::optional<models::ButtonArrangement> a) { return side.changed(std::move(a)); };
        // These three callbacks are what gives the screen its panel; without them it has none and
        // loads nothing.
        if (editor) {
            spec.loadBucket = [this] { return side.load(); };
            spec.addShared = [this](services::BucketButton b) { return side.add(std::move(b)); };
            spec.removeFromChannel = [this](models::LayoutItem i) { return side.remove(std::move(i)); };
        }
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        screen = new ArrangeButtonsScreen(std::move(spec), window.get());
        screen->resize(1280, 800);
        window->show();
        return screen;
    }
    void TearDown() override {
        // A test that ended early on a failed assertion can leave an add or remove suspended. It
        // is answered with a refusal before the window goes.
        if (side.waiting) side.answer(false);
        window.reset();
    }
};

TEST_F(ArrangeScreenTest, ResetBringsBackTheAccountsColumnsAndForgetsTheArrangement) {
    make(false);
    // Moves C from column 0 to the front of column 1: A B C and X become A B and C X.
    screen->move(screen->columns().columns().at(0).buttons.at(2), 1, 0);
    ASSERT_EQ(side.changes.size(), 1);
    // Copied out before the list is cleared, as clearing destroys the recorded entry.
    const models::ButtonArrangement stored = *side.changes.constFirst();
    side.changes.clear();
    make(false, stored, 3);
    EXPECT_EQ(screenColumnLabels(*screen, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(screenColumnLabels(*screen, 1), (QStringList{"C", "X"}));
    // Calls reset() directly, so no question is asked here. The stored arrangement had two
    // columns; the three afterwards are the two sets plus an empty one that fills up to the
    // minimum of 3.
    corvane::testing::awaitTask(screen->reset());
    ASSERT_EQ(screen->columns().size(), 3);
    EXPECT_EQ(screenColumnLabels(*screen, 0), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(screenColumnLabels(*screen, 1), QStringList{"X"});
    EXPECT_EQ(screen->columns().columns().at(2).title, QStringLiteral("Column 3"));
    ASSERT_EQ(side.changes.size(), 1);
    EXPECT_FALSE(side.changes.constFirst().has_value());
}

// "Reset" forgets this device's arrangement: it asks first, and a cancel writes nothing.
TEST_F(ArrangeScreenTest, ResetAsksBeforeItForgetsTheArrangement) {
    make(false);
    screen->move(screen->columns().columns().at(0).buttons.at(2), 1, 0);
    ASSERT_EQ(side.changes.size(), 1);
    make(false, *side.changes.constFirst());
    side.changes.clear();
    auto* reset = screen->findChild<QWidget*>(QStringLiteral("arrange-reset"));
    ASSERT_TRUE(reset);
    // The cancel has to come first: the counts are running totals, and the confirm case expects
    // the list still empty when its question appears.
    const struct {
        const char* answer;
        qsizetype changes;
    } answers[] = {{"arrange-reset-confirm-cancel", 0}, {"arrange-reset-confirm-confirm", 1}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        QTest::mouseClick(reset, Qt::LeftButton);
        QPushButton* button = nullptr;
        // The question is a window of its own, so it is looked for among the top-level widgets.
        // Only a visible one counts, which keeps a closed dialog from the previous round from
        // being picked up.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QStringLiteral("arrange-reset-confirm"))
                    button = w->findChild<QPushButton*>(QString::fromLatin1(a.answer));
            return button != nullptr;
        }));
        EXPECT_TRUE(side.changes.isEmpty()) << "nothing is written while it asks";
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(settle());
        EXPECT_EQ(side.changes.size(), a.changes);
    }
    EXPECT_FALSE(side.changes.constFirst().has_value());
    EXPECT_EQ(screenColumnLabels(*screen, 0), (QStringList{"A", "B", "C"}));
}

TEST_F(ArrangeScreenTest, EveryMoveHandsOnTheWholeArrangementButEmptyColumnsAreNotStored) {
    make(false, std::nullopt, 3);
    // Three columns exist already, so the new one has index 3 and the title "Column 4": object
    // names count from 0, titles from 1. Adding it alone hands nothing on.
    screen->addColumn();
    EXPECT_TRUE(side.changes.isEmpty());
    ASSERT_TRUE(screen->findChild<QWidget*>(QStringLiteral("arrange-remove-3")));
    // No slot means the end of the column. X leaves column 1 empty beside the empty column 2, so
    // only columns 0 and 3 are stored, and "Column 4" is found at stored index 1.
    screen->move(screen->columns().columns().at(1).buttons.at(0), 3, std::nullopt);
    ASSERT_EQ(side.changes.size(), 1);
    const auto& stored = *side.changes.constFirst();
    ASSERT_EQ(stored.columns().size(), 2);
    EXPECT_EQ(stored.columns().at(1).title(), QStringLiteral("Column 4"));
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("arrange-empty-1")));
}

TEST_F(ArrangeScreenTest, APointerDragMovesTheButtonBeforeTheOneItIsDroppedOn) {
    make(false);
    // Lets the layout finish, since the drag below is computed from the real positions of the tile
    // and the slot.
    corvane::testing::settle();
    const ArrangeButtonRef a = screen->columns().columns().at(0).buttons.at(0);
    const ArrangeButtonRef c = screen->columns().columns().at(0).buttons.at(2);
    auto* tile = screen->findChild<QWidget*>(QStringLiteral("arrange-button-") + a->key());
    auto* target = screen->findChild<QWidget*>(QStringLiteral("arrange-slot-") + c->key());
    ASSERT_TRUE(tile && target);
    const QPoint press(20, 20);
    // Sends every event to the tile where the press began, even when the pointer is over another
    // widget, as Qt does while a button is held. A move names no button of its own and reports the
    // held one in the button set.
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, tile->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &event);
    };
    send(QEvent::MouseButtonPress, tile->mapToGlobal(press), Qt::LeftButton);
    const QPoint over = target->mapToGlobal(QPoint(30, 20));
    send(QEvent::MouseMove, tile->mapToGlobal(press + QPoint(10, 10)), Qt::LeftButton);
    send(QEvent::MouseMove, over, Qt::LeftButton);
    ASSERT_TRUE(screen->dragging());
    EXPECT_EQ(screen->hoverSlot(), c);
    EXPECT_EQ(screen->dragGhost()->width(), 180);
    EXPECT_TRUE(screen->dragGhost()->isVisible());
    EXPECT_TRUE(qobject_cast<screens::arrange::ArrangeTile*>(tile)->dragged());
    send(QEvent::MouseButtonRelease, over, Qt::NoButton);
    // A is taken out, leaving B C, and goes in before C, giving B A C. The whole drag hands on one
    // change; hovering adds none.
    EXPECT_TRUE(waitUntil([&] { return screenColumnLabels(*screen, 0) == QStringList{"B", "A", "C"}; }));
    EXPECT_FALSE(screen->dragging());
    EXPECT_EQ(side.changes.size(), 1);
}

TEST_F(ArrangeScreenTest, APointerDragOntoThePanelAsksToTakeTheButtonOff) {
    make(true);
    ASSERT_TRUE(waitUntil([&] { return screen->bucketLoaded(); }));
    const ArrangeButtonRef a = screen->columns().columns().at(0).buttons.at(0);
    auto* tile = screen->findChild<QWidget*>(QStringLiteral("arrange-button-") + a->key());
    auto* panel = screen->findChild<QWidget*>(QStringLiteral("arrange-bucket"));
    ASSERT_TRUE(tile && panel);
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, tile->mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &event);
    };
    send(QEvent::MouseButtonPress, tile->mapToGlobal(QPoint(20, 20)), Qt::LeftButton);
    const QPoint over = panel->mapToGlobal(QPoint(panel->width() / 2, panel->height() - 40));
    send(QEvent::MouseMove, over, Qt::LeftButton);
    EXPECT_TRUE(screen->hoverBucket());
    send(QEvent::MouseButtonRelease, over, Qt::NoButton);
    // The release only starts the removal. The button stays until the side answers, so the test
    // waits for the suspended call first.
    ASSERT_TRUE(waitUntil([&] { return side.waiting == 1; }));
    EXPECT_EQ(side.removes, 1);
    side.answer(true);
    EXPECT_TRUE(waitUntil([&] { return screen->columns().columnOf(a) < 0 && !screen->busy(); }));
}

TEST_F(ArrangeScreenTest, AddThroughThePanelRefusesSecondDropsWhileBusy) {
    side.bucket = {bucketButton(QStringLiteral("Dr. Patel"))};
    make(true);
    ASSERT_TRUE(waitUntil([&] { return screen->bucketLoaded(); }));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("bucket-Dr. Patel")));
    // A drag carries either an arranged button or a panel button, with the other half left empty:
    // a null button here, no panel button in the arranged one below.
    const ArrangeDrag fromPanel{nullptr, side.bucket.constFirst()};
    // Kept and not awaited, because it cannot finish before the answer. The screen is busy as soon
    // as the call returns.
    auto adding = screen->drop(fromPanel, 1, 0);
    EXPECT_TRUE(screen->busy());
    // While busy: panel buttons are refused everywhere, the panel refuses drops, moves still work.
    const ArrangeDrag arranged{screen->columns().columns().at(0).buttons.at(0), std::nullopt};
    EXPECT_FALSE(screen->columnAccepts(fromPanel));
    EXPECT_FALSE(screen->slotAccepts(fromPanel, screen->columns().columns().at(1).buttons.at(0)));
    EXPECT_FALSE(screen->bucketAccepts(arranged));
    EXPECT_TRUE(screen->columnAccepts(arranged));
    // This drop can be awaited without an answer because it is refused at once; the add count
    // staying at 1 shows it never reached the side.
    corvane::testing::awaitTask(screen->drop(fromPanel, 0, std::nullopt));
    EXPECT_EQ(side.adds, 1);
    screen->move(arranged.button, 0, std::nullopt);
    EXPECT_EQ(screenColumnLabels(*screen, 0), (QStringList{"B", "C", "A"}));
    side.answer(true);
    corvane::testing::awaitTask(std::move(adding));
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(screenColumnLabels(*screen, 1), (QStringList{"Shared", "X"}));
    EXPECT_EQ(side.loads, 2);  // the panel loads again after the add
    ASSERT_FALSE(side.changes.isEmpty());
    // The move made while busy was handed on too, so the add is the last entry. Its key begins
    // with the bid of the returned item.
    EXPECT_TRUE(side.changes.last()->columns().at(1).keys().constFirst().startsWith(QStringLiteral("b:ab12cd34|")));
}

TEST_F(ArrangeScreenTest, AnAddThatComesBackEmptyChangesNothing) {
    side.bucket = {bucketButton(QStringLiteral("Dr. Patel"))};
    make(true);
    ASSERT_TRUE(waitUntil([&] { return screen->bucketLoaded(); }));
    auto adding = screen->drop(ArrangeDrag{nullptr, side.bucket.constFirst()}, 0, std::nullopt);
    side.answer(false);
    corvane::testing::awaitTask(std::move(adding));
    EXPECT_FALSE(screen->busy());
    EXPECT_EQ(screenColumnLabels(*screen, 0), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(side.changes.isEmpty());
    // Only the first load: a refused add does not refresh the panel.
    EXPECT_EQ(side.loads, 1);
}

TEST_F(ArrangeScreenTest, RemovingThroughThePanelTakesTheButtonOffOnlyWhenConfirmed) {
    make(true);
    ASSERT_TRUE(waitUntil([&] { return screen->bucketLoaded(); }));
    const ArrangeButtonRef b = screen->columns().columns().at(0).buttons.at(1);
    // The refusal comes first, so the button is still there for the confirmed round. Of four drops
    // two reach the side, and only the confirmed one hands on a change and loads the panel again.
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        auto removing = screen->dropOnBucket(b);
        EXPECT_TRUE(screen->busy());
        corvane::testing::awaitTask(screen->dropOnBucket(b));  // a second one while busy is refused
        side.answer(confirmed);
        corvane::testing::awaitTask(std::move(removing));
        EXPECT_FALSE(screen->busy());
    }
    EXPECT_EQ(side.removes, 2);
    EXPECT_EQ(screenColumnLabels(*screen, 0), (QStringList{"A", "C"}));
    EXPECT_EQ(side.changes.size(), 1);
    EXPECT_EQ(side.loads, 2);
}

TEST_F(ArrangeScreenTest, AFailedPanelLoadSaysSoAndRetries) {
    side.loadFails = true;
    make(true);
    ASSERT_TRUE(waitUntil([&] { return screen->bucketFailed(); }));
    EXPECT_FALSE(screen->bucketLoaded());
    corvane::testing::settle();
    auto* retry = screen->findChild<QPushButton*>(QStringLiteral("section-retry"));
    ASSERT_TRUE(retry);
    // Must be changed before the click, as load() reads it when called. The list is empty, so the
    // panel then shows its empty notice.
    side.loadFails = false;
    retry->click();
    EXPECT_TRUE(waitUntil([&] { return screen->bucketLoaded(); }));
    EXPECT_TRUE(
        waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("arrange-bucket-empty")) != nullptr; }));
}

TEST_F(ArrangeScreenTest, RenamingTakesTheTrimmedTextAndBlanksOrCancelChangeNothing) {
    make(false, std::nullopt, 3);
    struct Case {
        QString typed;
        bool save;
        QString title;
    };
    // The cases share one screen, so each title is what the column holds after all cases so far.
    // Blank text keeps "Column 3" even when saved, and only the last case hands anything on.
    const Case cases[] = {
        {QStringLiteral("   "), true, QStringLiteral("Column 3")},
        {QStringLiteral("Front"), false, QStringLiteral("Column 3")},
        {QStringLiteral("  Front desk "), true, QStringLiteral("Front desk")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The task ends when the dialog closes, so it is awaited only after the dialog has been
        // accepted or rejected.
        auto renaming = screen->rename(2);
        QLineEdit* field = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            field = screen->findChild<QLineEdit*>(QStringLiteral("arrange-column-name"));
            return field != nullptr;
        }));
        field->setText(c.typed);
        auto* dialog = qobject_cast<QDialog*>(field->window());
        ASSERT_TRUE(dialog);
        if (c.save) {
            dialog->accept();
        } else {
            dialog->reject();
        }
        corvane::testing::awaitTask(std::move(renaming));
        EXPECT_EQ(screen->columns().columns().at(2).title, c.title);
        // Waits until the old field is gone; otherwise the next round could find it and type into
        // a closed dialog.
        ASSERT_TRUE(waitUntil([&] { return !screen->findChild<QLineEdit*>(QStringLiteral("arrange-column-name")); }));
    }
    // A renamed empty column is still not stored; the arrangement is handed on all the same.
    ASSERT_EQ(side.changes.size(), 1);
}

TEST_F(ArrangeScreenTest, WithoutTheEditorsCallbacksThereIsNoPanel) {
    make(false);
    EXPECT_FALSE(screen->hasBucket());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("arrange-bucket")));
    EXPECT_FALSE(screen->bucketAccepts(ArrangeDrag{screen->columns().columns().at(0).buttons.at(0), std::nullopt}));
    EXPECT_EQ(side.loads, 0);
}

}  // namespace corvane::testing

#include "arrange_buttons_screen_test.moc"
