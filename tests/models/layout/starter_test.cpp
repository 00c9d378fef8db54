/*
 * Checks the built-in starter sets, the way they are adapted and merged into a board, and the demo
 * offices built on the same kinds. A starter is looked up by kind, may be changed by
 * customizeStarter or starterFromDraft, and is then merged by mergeStarter, which yields either
 * new item sets or a refusal. Demo seeds turn into a starter through starter() and into a floor
 * plan through demoFloorLayout. The size limits of six people, six messages and twelve places come
 * back in many of the tests.
 */
#include "models/layout/demo_seed.h"
#include "models/layout/industry_list.h"
#include "models/layout/starter_merge.h"
#include "models/layout/starter_set.h"
#include "support/board_button.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace corvane::models;
using corvane::testing::boardColumn;

namespace {

Layout board(const QList<LayoutItemSet>& sets) { return Layout("b", "acc", "Main", true, false, sets); }

// The default columns are indexed in the order who, what, where; the board has to be built in the
// same order.
Layout defaultBoard() {
    const auto& c = defaultBoardColumns();
    return board({boardColumn("Who", c[0]), boardColumn("What", c[1]), boardColumn("Where", c[2])});
}

QStringList labelsOf(const LayoutItemSet& set) {
    QStringList out;
    for (const LayoutItem& item : set.items()) out.append(item.value());
    return out;
}

}  // namespace

TEST(StarterSetTest, EveryStarterHasTheRequiredShape) {
    // Runs over all kinds, so a newly added starter is held to these limits too. The name is
    // streamed into failures to show which kind broke a rule.
    for (StarterKind kind : allStarterKinds()) {
        const StarterSet& s = starterSetFor(kind);
        const QString name = StarterKindInfo::name(kind);
        EXPECT_EQ(s.kind(), kind);
        EXPECT_FALSE(s.who().isEmpty()) << name.toStdString();
        EXPECT_LE(s.who().size(), 6) << name.toStdString();
        EXPECT_LE(s.what().size(), 6) << name.toStdString();
        EXPECT_LE(s.where().size(), 12) << name.toStdString();
        EXPECT_EQ(s.roomStates().size(), 5) << name.toStdString();
        EXPECT_EQ(s.peopleStates().size(), 3) << name.toStdString();
        EXPECT_FALSE(s.patientStates().isEmpty());
        EXPECT_LE(s.patientStates().size(), 8);
        EXPECT_FALSE(s.patientListName().isEmpty());
        EXPECT_EQ(s.quickReplies().size(), 5);
        // The room word is an optional, so this demands that every starter has numbered rooms for
        // the room count setting to act on.
        EXPECT_TRUE(starterRoomWord(s)) << name.toStdString();
        EXPECT_GE(starterMaxRooms(s), 1);
        EXPECT_EQ(starterKindNamed(name), kind);
    }
    // Looking up a kind by name is case-sensitive: "DaySpa" finds nothing although "daySpa"
    // exists.
    EXPECT_FALSE(starterKindNamed("DaySpa"));
    EXPECT_EQ(StarterKindInfo::label(StarterKind::resortSpa), "Resort or hotel spa");
    EXPECT_EQ(StarterKindInfo::family(StarterKind::floatSaunaStudio), SoundPack::spa);
    EXPECT_EQ(StarterKindInfo::family(StarterKind::dentalOffice), SoundPack::classic);
}

TEST(StarterSetTest, VisibleTablesAndRoomWords) {
    const StarterSet& day = starterSetFor(StarterKind::daySpa);
    EXPECT_EQ(day.who(),
              QStringList({"Front desk", "Massage therapist", "Esthetician", "Spa coordinator", "Maintenance"}));
    // The last field is a duration of 2700 seconds, which is 45 minutes.
    EXPECT_EQ(day.patientStates()[4],
              (StarterState{"timedService", "In sauna, salt or tub", std::chrono::seconds(2700)}));
    EXPECT_EQ(day.patientListName(), "Clients");
    EXPECT_EQ(starterSetFor(StarterKind::medSpa).patientListName(), "Guests");
    EXPECT_EQ(starterSetFor(StarterKind::medSpa).quickReplies(), day.quickReplies());

    struct Case {
        StarterKind kind;
        const char* word;
        int max;
        int count;
    } cases[] = {{StarterKind::daySpa, "Treatment", 4, 2},
                 {StarterKind::medSpa, "Treatment", 7, 1},
                 {StarterKind::salonStudio, "Station", 8, 2}};
    for (const auto& c : cases) {
        const StarterSet& s = starterSetFor(c.kind);
        EXPECT_EQ(starterRoomWord(s), QString::fromLatin1(c.word));
        EXPECT_EQ(starterMaxRooms(s), c.max);
        EXPECT_EQ(starterRoomCount(s), c.count);
    }
}

TEST(StarterSetTest, DisplayOrder) {
    const QList<StarterKind> classic = starterDisplayOrder(SoundPack::classic);
    // The family asked for is listed first but the others are not left out: all eleven kinds are
    // there, with the five classic ones at indices 0 to 4 and the spa ones from index 5.
    ASSERT_EQ(classic.size(), 11);
    EXPECT_EQ(classic.first(), StarterKind::dentalOffice);
    EXPECT_EQ(classic[5], StarterKind::daySpa);
    EXPECT_EQ(starterDisplayOrder(SoundPack::spa).first(), StarterKind::daySpa);
    EXPECT_EQ(starterDisplayOrder(std::nullopt).last(), StarterKind::medicalOffice);
}

TEST(StarterSetTest, CustomizeStarter) {
    const StarterSet& day = starterSetFor(StarterKind::daySpa);
    // Nine rooms are asked for, but only four fit, so the number is lowered to 4. The numbered
    // rooms stay in their place between "Tranquil area" and "Infrared sauna", and the list ends up
    // with exactly twelve entries.
    const StarterSet nine = customizeStarter(day, 9, {});
    EXPECT_EQ(nine.where(), QStringList({"Lobby", "Front Desk", "Tranquil area", "Treatment 1", "Treatment 2",
                                         "Treatment 3", "Treatment 4", "Infrared sauna", "Salt room",
                                         "Hydrotherapy tub", "Hydro-massage table", "Break room"}));
    // Zero is raised to one room. Index 3 is where the treatment rooms begin, so the entry after
    // "Treatment 1" must already be the next kind of place.
    const StarterSet zero = customizeStarter(day, 0, {});
    EXPECT_EQ(zero.where().mid(3, 2), QStringList({"Treatment 1", "Infrared sauna"}));
    // No room count and only blank names means nothing to change, so the starter itself comes
    // back.
    EXPECT_TRUE(customizeStarter(day, std::nullopt, {" ", ""}).isSameAs(day));
    const StarterSet named =
        customizeStarter(day, std::nullopt, {" ann ", "ANN", "Bo", "", "Cy", "Di", "Ed", "Flo", "Gus"});
    EXPECT_EQ(named.who(), QStringList({"ann", "Bo", "Cy", "Di", "Ed", "Flo"}));
    EXPECT_EQ(named.where(), day.where());
}

TEST(StarterSetTest, StarterFromDraft) {
    const StarterSet& med = starterSetFor(StarterKind::medSpa);
    // The lists are given in the order what, where, who. An empty list keeps the starter's own
    // labels, as for what here, while the other two are trimmed and freed of repeats that differ
    // only in case.
    const StarterSet drafted = starterFromDraft(med, {}, {" Lobby", "lobby", "Room 1"}, {"A", "a", " B "});
    EXPECT_EQ(drafted.what(), med.what());
    EXPECT_EQ(drafted.where(), QStringList({"Lobby", "Room 1"}));
    EXPECT_EQ(drafted.who(), QStringList({"A", "B"}));
    EXPECT_EQ(drafted.quickReplies(), med.quickReplies());
    QStringList many;
    for (int i = 0; i < 20; ++i) many.append(QStringLiteral("R%1").arg(i));
    // Twenty distinct labels are cut to the column's limit without a refusal: 12 for places and 6
    // for messages.
    EXPECT_EQ(starterFromDraft(med, many, many, many).where().size(), 12);
    EXPECT_EQ(starterFromDraft(med, many, many, many).what().size(), 6);
}

TEST(StarterMergeTest, TargetIndices) {
    // None of the titles is recognised, but there are exactly three columns, so they are taken by
    // position as who, what and where.
    EXPECT_EQ(starterTargetIndices(board({boardColumn("a", {}), boardColumn("b", {}), boardColumn("c", {})})),
              (std::array<qsizetype, 3>{0, 1, 2}));
    // Titles win over position and are matched without regard to case or outer spaces. The result
    // is in the order who, what, where: "WHO" is at 2, "what" at 3 and " Where " at 1. The extra
    // column "x" is ignored.
    EXPECT_EQ(starterTargetIndices(board(
                  {boardColumn("x", {}), boardColumn(" Where ", {}), boardColumn("WHO", {}), boardColumn("what", {})})),
              (std::array<qsizetype, 3>{2, 3, 1}));
    // Two columns answer to "who", so the target is unclear and no indices are given, even though
    // what and where are found.
    EXPECT_FALSE(starterTargetIndices(
        board({boardColumn("who", {}), boardColumn(" Who", {}), boardColumn("what", {}), boardColumn("where", {})})));
    EXPECT_FALSE(starterTargetIndices(board({boardColumn("who", {}), boardColumn("what", {})})));
    const StarterMerge merge = mergeStarter(StarterMode::add, starterSetFor(StarterKind::daySpa), board({}));
    // A refused merge carries no item sets, so callers have to look at the refusal before using
    // the result.
    EXPECT_EQ(merge.refusal, StarterMergeRefusal::wrongShape);
    EXPECT_TRUE(merge.itemSets.isEmpty());
}

TEST(StarterMergeTest, ReplaceKeepsExistingButtonsOfKeptLabels) {
    const StarterSet& day = starterSetFor(StarterKind::daySpa);
    // This button has its own sound, id and states, all different from what a new button gets, so
    // the checks below can tell keeping it from creating it again.
    const LayoutItem keptWho("Esthetician", 4, "3", "bid=abc12345;is=who;states=l7;");
    const Layout current = board({LayoutItemSet("Who", 2, "red", "blue", "who;", {LayoutItem("Dr", 0), keptWho}),
                                  boardColumn("What", {"Needed"}), boardColumn("Where", {"Lobby", "Exam 1"})});
    const StarterMerge merge = mergeStarter(StarterMode::replace, day, current);
    ASSERT_FALSE(merge.refusal);
    const LayoutItemSet& who = merge.itemSets[0];
    EXPECT_EQ(labelsOf(who), day.who());
    EXPECT_EQ(who.name(), "Who");
    EXPECT_EQ(who.foregroundColor(), "red");
    EXPECT_EQ(who.tag(), "who;");
    EXPECT_EQ(who.size(), 2);
    const LayoutItem& esthetician = who.items()[2];
    // The kept button moves from sort order 4 to 2, its index in the starter's list, while tag and
    // sound survive. New people buttons get "states=people;" instead, and new message buttons an
    // empty tag.
    EXPECT_EQ(esthetician.tag(), keptWho.tag());
    EXPECT_EQ(esthetician.sound(), "3");
    EXPECT_EQ(esthetician.sortOrder(), 2);
    EXPECT_EQ(who.items()[0].tag(), "states=people;");
    EXPECT_EQ(merge.itemSets[1].items()[0].tag(), "");
    // Labels that were taken off are listed column by column, in the order who, what, where.
    EXPECT_EQ(merge.removed, QStringList({"Dr", "Needed", "Exam 1"}));
    // Who has five labels and one was already there, which leaves 4. All 5 messages are new. Where
    // has ten places and "Lobby" was there, which leaves 9.
    EXPECT_EQ(merge.added, 4 + 5 + 9);
}

TEST(StarterMergeTest, NothingToAddAndLimits) {
    const StarterSet& med = starterSetFor(StarterKind::medSpa);
    // The places are reversed to show that order alone is no difference: with the same labels on
    // the board, even a replace has nothing to do.
    QStringList reversed = med.where();
    std::reverse(reversed.begin(), reversed.end());
    const Layout same =
        board({boardColumn("Who", med.who()), boardColumn("What", med.what()), boardColumn("Where", reversed)});
    EXPECT_EQ(mergeStarter(StarterMode::replace, med, same).refusal, StarterMergeRefusal::nothingToAdd);
    EXPECT_EQ(mergeStarter(StarterMode::add, med, same).refusal, StarterMergeRefusal::nothingToAdd);

    // Who already holds five buttons, and the starter's people not yet among them would push the
    // column past its limit, so the whole merge is refused.
    const Layout fourWho = board({boardColumn("Who", {"A", "B", "C", "Provider", "Nurse injector"}),
                                  boardColumn("What", med.what()), boardColumn("Where", med.where())});
    EXPECT_EQ(mergeStarter(StarterMode::add, med, fourWho).refusal, StarterMergeRefusal::tooFull);

    QStringList twenty;
    for (int i = 0; i < 20; ++i) twenty.append(QStringLiteral("Room %1").arg(i));
    const Layout bigWhere =
        board({boardColumn("Who", med.who()), boardColumn("What", med.what()), boardColumn("Where", twenty)});
    // Where already holds twenty places, beyond the twelve of a starter, and adding is still
    // allowed. Six places join to make 26, and the sort orders run on, so the last one is 25.
    const StarterMerge added = mergeStarter(StarterMode::add, med, bigWhere);
    ASSERT_FALSE(added.refusal);
    EXPECT_EQ(added.added, 6);
    EXPECT_EQ(added.itemSets[2].items().size(), 26);
    EXPECT_EQ(added.itemSets[2].items().last().sortOrder(), 25);
    EXPECT_TRUE(added.removed.isEmpty());

    // The data is copied before the change, so the shared starter stays as it was. Thirteen places
    // are one more than a replace accepts, unlike the add above, which goes by a looser limit.
    StarterSetData big = med.data();
    big.columns[2] = twenty.mid(0, 13);
    EXPECT_EQ(mergeStarter(StarterMode::replace, StarterSet(big), bigWhere).refusal, StarterMergeRefusal::tooFull);
}

TEST(StarterMergeTest, UntouchedDefaultBoard) {
    EXPECT_TRUE(isUntouchedDefaultBoard(defaultBoard()));
    const auto& c = defaultBoardColumns();
    // Neither the order of labels, nor spaces around them, nor the column titles count as a change
    // made by the user.
    QStringList shuffled = c[2];
    std::reverse(shuffled.begin(), shuffled.end());
    shuffled[0] = QStringLiteral(" ") + shuffled[0] + QStringLiteral(" ");
    EXPECT_TRUE(
        isUntouchedDefaultBoard(board({boardColumn("a", c[0]), boardColumn("b", c[1]), boardColumn("c", shuffled)})));
    // One different label, one extra label or a missing column is each enough for the board to
    // count as touched.
    QStringList changed = c[0];
    changed[0] = "Doctor";
    EXPECT_FALSE(
        isUntouchedDefaultBoard(board({boardColumn("a", changed), boardColumn("b", c[1]), boardColumn("c", c[2])})));
    EXPECT_FALSE(isUntouchedDefaultBoard(
        board({boardColumn("a", c[0] + QStringList{"X"}), boardColumn("b", c[1]), boardColumn("c", c[2])})));
    EXPECT_FALSE(isUntouchedDefaultBoard(board({boardColumn("a", c[0]), boardColumn("b", c[1])})));
}

TEST(DemoSeedTest, SeedsFollowTheStarterShape) {
    ASSERT_EQ(demoSeeds().size(), 6);
    // Collects the kinds in a set, so a size of six at the end proves that no two seeds share a
    // kind.
    QSet<StarterKind> industries;
    for (const DemoSeed& seed : demoSeeds()) {
        industries.insert(seed.starterKind);
        EXPECT_LE(seed.who.size(), 6);
        EXPECT_LE(seed.what.size(), 6);
        EXPECT_LE(seed.where.size(), 12);
        EXPECT_EQ(seed.roomStates.size(), 5);
        EXPECT_EQ(seed.peopleStates.size(), 3);
        EXPECT_EQ(seed.devices.size(), 4);
        EXPECT_FALSE(seed.emergencyButtons.isEmpty());
        EXPECT_FALSE(seed.channelName.isEmpty());
        for (const auto& device : seed.devices) {
            EXPECT_TRUE(device.quickRepliesShown);
            EXPECT_GE(device.alertVolume, 0.35);
            EXPECT_LE(device.alertVolume, 0.6);
        }
        // The starter must take its places from the seed, not from the built-in starter of the
        // same kind.
        const StarterSet starter = seed.starter();
        EXPECT_EQ(starter.kind(), seed.starterKind);
        EXPECT_EQ(starter.where(), seed.where);
        EXPECT_TRUE(starterRoomWord(starter));
        const FloorPlan plan = demoFloorLayout(seed);
        EXPECT_TRUE(plan.locked());
        // The waiting area is dereferenced without a check, so each demo plan has to contain one,
        // and it must be the lobby.
        EXPECT_EQ(plan.waitingArea()->name(), "Lobby");
    }
    EXPECT_EQ(industries.size(), 6);
    EXPECT_EQ(StarterKindInfo::label(StarterKind::entPractice), "ENT practice");
    EXPECT_EQ(DemoScreenRoleInfo::label(DemoScreenRole::hallwayScreen), "Hallway or lounge screen");
}

TEST(IndustryListTest, EachKindOnceTheSampleOfficesOnTheirStartersInTheirOrder) {
    QSet<QString> names;
    QStringList starterOrder;
    for (const Industry& industry : industries()) {
        EXPECT_FALSE(names.contains(industry.name)) << industry.name.toStdString();
        names.insert(industry.name);
        // Looking up by kind must lead back to the same entry, and the entry's starter must be of
        // that same kind, which keeps the three in step.
        EXPECT_EQ(industryOf(industry.kind).name, industry.name);
        EXPECT_EQ(industry.starter.kind(), industry.kind);
        starterOrder << industry.name;
    }
    EXPECT_EQ(starterOrder,
              QStringList({"daySpa", "medSpa", "salonStudio", "resortSpa", "massagePractice", "floatSaunaStudio",
                           "dentalOffice", "eyeCarePractice", "veterinaryClinic", "entPractice", "medicalOffice"}));
    // The demo offices have an order of their own, which is not that of the industry list, so both
    // orders are pinned separately.
    QStringList demoOrder;
    for (const DemoSeed& seed : demoSeeds()) {
        demoOrder << StarterKindInfo::name(seed.starterKind);
        // The office's own people and rooms; every other word is its kind's starter's.
        const StarterSet& starter = starterSetFor(seed.starterKind);
        EXPECT_EQ(seed.what, starter.what());
        EXPECT_EQ(seed.roomStates, starter.roomStates());
        EXPECT_EQ(seed.peopleStates, starter.peopleStates());
        EXPECT_EQ(seed.patientStates, starter.patientStates());
        EXPECT_EQ(seed.patientListName, starter.patientListName());
        EXPECT_EQ(seed.quickReplies, starter.quickReplies());
    }
    EXPECT_EQ(demoOrder, QStringList({"dentalOffice", "daySpa", "eyeCarePractice", "entPractice", "medicalOffice",
                                      "veterinaryClinic"}));
}

TEST(DemoSeedTest, DentalOffice) {
    const DemoSeed& dental = demoSeedFor(StarterKind::dentalOffice);
    EXPECT_EQ(dental.where.size(), 12);
    // Taking everything from index 4 on and finding two labels also fixes the number of people at
    // six.
    EXPECT_EQ(dental.who.mid(4), QStringList({"Assistant", "Front desk"}));
    EXPECT_EQ(dental.channelName, "Hygiene");
    const DemoDeviceSettings& front = dental.devices.value(DemoScreenRole::frontDesk);
    EXPECT_EQ(front.themePack, ThemePack::classicDaylight);
    EXPECT_EQ(front.mainView, "plan");
    EXPECT_EQ(front.alertVolume, 0.6);
    EXPECT_EQ(dental.devices.value(DemoScreenRole::staffPhone).layoutPreset, LayoutPreset::stacked);

    const FloorPlan plan = demoFloorLayout(dental);
    // Twelve places plus one hallway make 13 elements.
    EXPECT_EQ(plan.elements().size(), 13);
    const FloorElement hall = *plan.byName("Hallway");
    EXPECT_TRUE(hall.isHall());
    // Six slots of 288 give the hallway its width of 1728. It lies at y 224, between the upper row
    // at 32 and the lower row at 296, which is why "Op 1" in the lower row has its door on the
    // north side.
    EXPECT_EQ(hall.w(), 1728);
    EXPECT_EQ(hall.y(), 224);
    EXPECT_EQ(hall.doorAt(), 1.0);
    EXPECT_EQ(plan.byName("Op 1")->y(), 296);
    EXPECT_EQ(plan.byName("Op 1")->door(), FloorDoorSide::north);
    // The sixth slot of a row starts five widths after the left edge at 32, which is 1472.
    EXPECT_EQ(plan.byName("Lab")->x(), 32 + 288 * 5);
    EXPECT_TRUE(plan.staff().isEmpty());
}

TEST(DemoSeedTest, ExtraWhereLabelsJoinTheShorterRow) {
    // A copy, because the seeds are shared and the rows are changed below.
    DemoSeed seed = demoSeedFor(StarterKind::dentalOffice);
    seed.planTopRow = {"Lobby"};
    seed.planBottomRow = {};
    seed.where = {"Lobby", "A", "B", "C"};
    // The rows start with one and zero places. A goes to the lower row as the shorter one, making
    // it one each; on that tie B goes to the upper row, and C then to the lower one.
    const FloorPlan plan = demoFloorLayout(seed);
    EXPECT_EQ(plan.byName("A")->y(), 296);
    EXPECT_EQ(plan.byName("B")->y(), 32);
    EXPECT_EQ(plan.byName("C")->y(), 296);
    seed.planTopRow = {};
    seed.where = {};
    // Without any places the plan is fully empty, so not even a hallway is drawn.
    EXPECT_TRUE(demoFloorLayout(seed).isEmpty());
}
