/*
 * Checks the small preview drawn for each layout preset and the card on which a preset is picked.
 * The preview tests pass button counts straight to the schematic functions and inspect the
 * swatches and tags that come back. The card tests run a LayoutCard on hooks that read the
 * fixture's fields, so a test changes a field and calls refresh() to make the card see it. Stored
 * presets are read back through the preferences, and a gate can hold a write open while the
 * selection changes underneath it.
 */
#include "screens/setup/this_screen/layout_card.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/this_screen/preset_schematic.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QCoroSignal>
#include <QSet>
#include <QTest>

namespace corvane::testing {

using models::LayoutPreset;
using screens::setup::LayoutCard;
using screens::setup::LayoutCardHooks;
using screens::setup::presetSchematic;
using screens::setup::Schematic;

namespace {

// Counts rows by their distinct top edges. Tops are scaled by a million and rounded, so 1/3
// becomes 333333 and two values that differ only by floating-point noise count as one row. A
// negative setIndex takes in the swatches of every set.
int distinctRows(const Schematic& s, int setIndex = -1) {
    QSet<qint64> tops;
    for (const auto& swatch : s.swatches)
        if (setIndex < 0 || swatch.setIndex == setIndex) tops.insert(qRound64(swatch.box.top() * 1e6));
    return int(tops.size());
}

QStringList tagsOf(const Schematic& s) {
    QStringList out;
    for (const auto& tag : s.tags) out << tag.text;
    return out;
}

// Each button is named after the set and its index, which is also its order: "A" with 11 gives A0
// to A10.
models::LayoutItemSet presetTestSet(const QString& name, int count) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < count; ++i) items << models::LayoutItem(name + QString::number(i), i);
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

// Holds a preset write until the test answers it.
class PresetGate final : public QObject {
    Q_OBJECT
public:
    // Counts the writes now suspended, so a test can confirm that a write has reached the gate
    // before answering it.
    int waiting = 0;
    // Suspends until answered() is emitted and returns the value it carried. An answer emitted
    // before the write waits is lost, and one answer releases all the writes waiting at that
    // moment.
    QCoro::Task<bool> write() {
        ++waiting;
        const bool ok = co_await qCoro(this, &PresetGate::answered);
        --waiting;
        co_return ok;
    }
signals:
    void answered(bool ok);
};

}  // namespace

TEST(PresetSchematic, SwatchesTagsAndRowsFollowTheBoard) {
    struct Case {
        const char* name;
        LayoutPreset preset;
        QList<qint64> counts;
        int swatches;
        QStringList tags;
        int rows;  // distinct swatch rows over the whole preview; -1: not checked
    };
    // Two cases traced: big grid shows 8 of the 9 buttons plus both of the second set, so 10
    // swatches in rows of four make 3 rows and the ninth button becomes +1. Dynamic with 5, 0, 3
    // and 12 draws 5 large swatches and one for each of the two other filled columns, 7 in all.
    const Case cases[] = {
        {"a column of 11 shows 8 and +3", LayoutPreset::classic, {11}, 8, {"+3"}, 8},
        {"big grid of 9 and 2: three rows of four, +1", LayoutPreset::bigGrid, {9, 2}, 10, {"+1"}, 3},
        {"empty columns are left out", LayoutPreset::classic, {3, 0, 2}, 5, {}, -1},
        {"all empty previews nothing", LayoutPreset::fourColumn, {0, 0}, 0, {}, 0},
        {"no board previews three columns of four", LayoutPreset::classic, {4, 4, 4}, 12, {}, 4},
        {"dynamic: the first large, one faint per other", LayoutPreset::dynamicFlow, {5, 0, 3, 12}, 7, {}, -1},
        {"dynamic of one column fills the tile", LayoutPreset::dynamicFlow, {0, 10}, 8, {"+2"}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One size of 1 per column. The parentheses matter: braces would build a list of two
        // numbers instead.
        QList<qint64> sizes(c.counts.size(), 1);
        const Schematic s = presetSchematic(c.preset, c.counts, sizes);
        EXPECT_EQ(s.swatches.size(), c.swatches);
        EXPECT_EQ(tagsOf(s), c.tags);
        if (c.rows >= 0) {
            EXPECT_EQ(distinctRows(s), c.rows);
        }
        for (const auto& swatch : s.swatches) {
            // Boxes are fractions of the preview's width, from 0 to 1. The tolerance allows for
            // floating-point error.
            EXPECT_GE(swatch.box.left(), -1e-9);
            EXPECT_LE(swatch.box.right(), 1 + 1e-9);
            // value() yields 0 for an index outside the list, so a swatch with a wrong set index
            // fails here too.
            EXPECT_GT(c.counts.value(swatch.setIndex), 0);  // never a swatch of an empty column
        }
    }
}

TEST(PresetSchematic, BigGridFillsRowsOfFourLeftToRight) {
    const Schematic s = presetSchematic(LayoutPreset::bigGrid, {9, 2}, {1, 1});
    // Stops the test on a wrong size, because the lines below index up to swatch 9.
    ASSERT_EQ(s.swatches.size(), 10);
    // Eight of the first set, then two of the second in the last row's first half.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.swatches[i].setIndex, 0);
    EXPECT_EQ(s.swatches[8].setIndex, 1);
    EXPECT_NEAR(s.swatches[8].box.left(), 0, 1e-9);
    // Four to a row makes each a quarter wide, so the second in its row ends at 0.5. Three rows
    // make each a third high.
    EXPECT_NEAR(s.swatches[9].box.width(), 0.25, 1e-9);
    EXPECT_NEAR(s.swatches[9].box.right(), 0.5, 1e-9);
    EXPECT_NEAR(s.swatches[9].box.height(), 1.0 / 3, 1e-9);
}

TEST(PresetSchematic, DynamicSplitsThreeToOneWithFaintSwatches) {
    const Schematic s = screens::setup::dynamicSchematic({5, 0, 3, 12});
    ASSERT_EQ(s.swatches.size(), 7);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.swatches[i].setIndex, 0);
        EXPECT_NEAR(s.swatches[i].box.width(), 0.75, 1e-9);
        EXPECT_DOUBLE_EQ(s.swatches[i].opacity, 1.0);
    }
    // Set indexes still refer to the original list: the empty set 1 is skipped, yet the next
    // swatches carry 2 and 3 rather than 1 and 2.
    EXPECT_EQ(s.swatches[5].setIndex, 2);
    EXPECT_EQ(s.swatches[6].setIndex, 3);
    for (int i = 5; i < 7; ++i) {
        // The two faint swatches share the right quarter, one above the other, so each is half the
        // height.
        EXPECT_NEAR(s.swatches[i].box.left(), 0.75, 1e-9);
        EXPECT_NEAR(s.swatches[i].box.height(), 0.5, 1e-9);
        EXPECT_DOUBLE_EQ(s.swatches[i].opacity, 0.32);
    }
}

// The hooks capture this fixture and read channel and layout at the time of the call. Changing
// either field reaches the card only when it asks again, which is why the tests call refresh()
// afterwards.
struct LayoutCardTest : SetupFixture {
    // Declared before the card, which is built on it, so that the card is destroyed first.
    std::unique_ptr<screens::setup::SetupContext> context;
    std::unique_ptr<LayoutCard> card;
    std::optional<QString> channel = QStringLiteral("chan-1");
    std::optional<models::Layout> layout;
    PresetGate gate;

    // Builds a fresh card over a board of 11 and 2 buttons. With gated set, a preset write waits
    // for the test's answer instead of going to the preferences.
    void make(bool gated = false) {
        context = std::make_unique<screens::setup::SetupContext>(*service, prefs, &account, messenger);
        card = std::make_unique<LayoutCard>(*context);
        layout = models::Layout(QStringLiteral("l1"), QString::fromLatin1(backend::testing::TestOffice::accountA),
                                QStringLiteral("Main"), true, false, {presetTestSet("A", 11), presetTestSet("B", 2)});
        LayoutCardHooks hooks;
        hooks.selectedChannelId = [this] { return channel; };
        hooks.selectedChannelName = [] { return QStringLiteral("Main"); };
        hooks.hasChannels = [] { return true; };
        hooks.mainLayout = [this] { return layout; };
        hooks.editSets = [this] {
            QList<screens::setup::EditSet> out;
            if (layout)
                for (const auto& set : layout->itemSets()) out << screens::setup::EditSet::from(set);
            return out;
        };
        hooks.mainLoading = [] { return false; };
        if (gated) hooks.writePreset = [this](QString, LayoutPreset) { return gate.write(); };
        card->setHooks(hooks);
    }
    // Reads through a new store over the preferences, so it reports what was saved and not what
    // the card shows.
    LayoutPreset stored(const QString& id) { return services::LayoutPresetStore(prefs).presetFor(id); }
};

TEST_F(LayoutCardTest, PickingStoresThePresetForTheChannelAndTheChosenOneWritesNothing) {
    make();
    EXPECT_EQ(card->previewCounts(), (QList<qint64>{11, 2}));
    corvane::testing::awaitTask(card->pickPreset(LayoutPreset::bigGrid));
    EXPECT_EQ(card->preset(), LayoutPreset::bigGrid);
    EXPECT_EQ(stored(*channel), LayoutPreset::bigGrid);
    // Empties the log so that the next check sees only writes from the second pick of the same
    // preset.
    prefs.clearWriteLog();
    corvane::testing::awaitTask(card->pickPreset(LayoutPreset::bigGrid));
    EXPECT_FALSE(prefs.writeLog().contains(QStringLiteral("set layout_presets_v1")));
    // Another channel shows its own preset.
    channel = QStringLiteral("chan-2");
    card->refresh();
    EXPECT_EQ(card->preset(), LayoutPreset::classic);
    // Without a board every tile previews three columns of four; without a channel nothing is stored.
    layout.reset();
    // Board and channel are both cleared before the one refresh, so the card sees neither.
    channel.reset();
    card->refresh();
    EXPECT_EQ(card->previewCounts(), (QList<qint64>{4, 4, 4}));
    prefs.clearWriteLog();
    corvane::testing::awaitTask(card->pickPreset(LayoutPreset::stacked));
    EXPECT_FALSE(prefs.writeLog().contains(QStringLiteral("set layout_presets_v1")));
    EXPECT_FALSE(card->arrangeEnabled());
}

TEST_F(LayoutCardTest, AFailedStoreRollsBackWithANote) {
    make();
    // Only writes under the presets key fail. Nothing was stored for the channel before, so
    // rolling back means showing classic again.
    prefs.setFailWritesOf(QString::fromLatin1(services::LayoutPresetStore::kPresetsKey), true);
    corvane::testing::awaitTask(card->pickPreset(LayoutPreset::twoColumn));
    EXPECT_EQ(card->preset(), LayoutPreset::classic);
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText() == QStringLiteral("Couldn't save layout choice"); }));
}

TEST_F(LayoutCardTest, AFailedStoreAfterAChannelSwitchKeepsTheNewChannelsPreset) {
    make(true);
    // Stacked differs both from the twoColumn being picked and from the classic a rollback would
    // bring back, so the final check can tell the three outcomes apart.
    services::LayoutPresetStore(prefs).setPreset(QStringLiteral("chan-2"), LayoutPreset::stacked).ok();
    // QCoro tasks start running at once, so by the time this returns the card shows the pick and
    // the write is waiting at the gate.
    auto picking = card->pickPreset(LayoutPreset::twoColumn);
    EXPECT_EQ(card->preset(), LayoutPreset::twoColumn);  // shown at once
    ASSERT_EQ(gate.waiting, 1);
    channel = QStringLiteral("chan-2");
    card->refresh();
    // The failure arrives only after the switch. It must not undo the preset now shown for the
    // other channel.
    emit gate.answered(false);
    corvane::testing::awaitTask(std::move(picking));
    EXPECT_EQ(card->preset(), LayoutPreset::stacked);
    // Lets pending events run first, since a note that came late would otherwise slip past the
    // check for its absence.
    corvane::testing::settle();
    EXPECT_NE(messenger->currentText(), QStringLiteral("Couldn't save layout choice"));
}

TEST_F(LayoutCardTest, OnlyARoleThatEditsTheBoardGetsThePanelsCallbacks) {
    // Both roles get identical hooks, so any difference in the opened screen comes from the card's
    // own handling of the role.
    for (const models::Role role : {models::Role::owner, models::Role::member}) {
        SCOPED_TRACE(models::RoleLabel::name(role).toStdString());
        // Set before make(), so the card is built under the role being tested.
        setRole(role);
        make();
        LayoutCardHooks hooks;
        // The card's own hooks again, with the account-wide changes added.
        hooks.selectedChannelId = [this] { return channel; };
        hooks.selectedChannelName = [] { return QStringLiteral("Main"); };
        hooks.hasChannels = [] { return true; };
        hooks.mainLayout = [this] { return layout; };
        hooks.mainLoading = [] { return false; };
        hooks.loadBucket = []() -> QCoro::Task<QList<services::BucketButton>> {
            co_return QList<services::BucketButton>{};
        };
        // The callbacks return empty results because only their presence on the opened screen is
        // checked.
        hooks.addShared = [](services::BucketButton) -> QCoro::Task<std::optional<models::LayoutItem>> {
            co_return std::nullopt;
        };
        hooks.removeFromChannel = [](models::LayoutItem) -> QCoro::Task<bool> { co_return false; };
        auto* host = new QWidget;
        card->setParent(host);
        card->setHooks(hooks);
        navigator->push(host);
        corvane::testing::awaitTask(card->pickPreset(LayoutPreset::fourColumn));
        QPointer<screens::ArrangeButtonsScreen> opened;
        QObject::connect(card.get(), &LayoutCard::arrangeOpened, card.get(),
                         [&](screens::ArrangeButtonsScreen* s) { opened = s; });
        auto visit = card->openArrange();
        ASSERT_TRUE(waitUntil([&] { return opened && navigator->current() == opened; }));
        EXPECT_EQ(opened->hasBucket(), role == models::Role::owner);
        EXPECT_EQ(bool(opened->spec().removeFromChannel), role == models::Role::owner);
        // The two sets are padded to the preset's four columns.
        ASSERT_EQ(opened->columns().size(), 4);
        // Sets A and B fill the first two columns. The fourth has no set behind it and is titled
        // by its position.
        EXPECT_EQ(opened->columns().columns().at(3).title, QStringLiteral("Column 4"));
        navigator->pop();
        corvane::testing::awaitTask(std::move(visit));
        // The fixture's unique_ptr owns the card. It is detached before the host is popped,
        // because a QWidget deletes its children and the card would then be deleted twice.
        card->setParent(nullptr);
        navigator->pop();
        // The next role pushes a new host, so the stack must be back at its base before the loop
        // goes on.
        ASSERT_TRUE(waitUntil([&] { return navigator->depth() == 1; }));
    }
}

}  // namespace corvane::testing

#include "layout_card_test.moc"
