/*
 * Checks how a draft of rooms and hallways turns into a floor plan. uniqueRoomName and
 * defaultAssignments propose names, and planFromPhoto then scales and places the rooms under the
 * names chosen. Those names follow the order of draft.rooms, so entry i decides what happens to
 * room i, while the PhotoRooms mode decides how they relate to the board's own names. Expected
 * coordinates come from a scale k: a draft width w becomes w * k / 100 on the plan.
 */
#include "models/floor/plan_from_photo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane::models;

namespace {

DraftRoom photoRoom(const QString& name, double x, double y, double w, double h, bool matched = false,
                    std::optional<QString> door = std::nullopt) {
    return DraftRoom{name, name, false, x, y, w, h, std::move(door), matched};
}

DraftRoom hall(double x, double y, double w, double h) {
    return DraftRoom{"hall", "hall", true, x, y, w, h, {}, false};
}

// A null pointer becomes an empty optional, so a list can hold both "no name" and a blank name
// such as "  ".
QList<std::optional<QString>> names(std::initializer_list<const char*> list) {
    QList<std::optional<QString>> out;
    for (const char* n : list) out.append(n ? std::optional<QString>(QString::fromLatin1(n)) : std::nullopt);
    return out;
}

}  // namespace

// The name is trimmed first, and clashes are found without regard to case. The suffix starts at 2
// and climbs until the result is free: with "room" and "room 2" taken, "Room" ends as "Room 3".
TEST(PlanFromPhotoTest, UniqueRoomName) {
    EXPECT_EQ(uniqueRoomName("  Exam 1 ", {}), "Exam 1");
    EXPECT_EQ(uniqueRoomName("  ", {}), "Room");
    EXPECT_EQ(uniqueRoomName("Exam 1", {"exam 1"}), "Exam 1 2");
    EXPECT_EQ(uniqueRoomName("Room", {"room", "room 2"}), "Room 3");
}

TEST(PlanFromPhotoTest, DefaultAssignments) {
    PlanDraft draft;
    draft.rooms = {photoRoom("Exam 1", 0, 0, 10, 10),
                   hall(0, 0, 1, 1),
                   photoRoom("exam 1", 0, 0, 10, 10, true),
                   photoRoom("Exam 1", 0, 0, 10, 10, true),
                   photoRoom("WC", 0, 0, 1, 1),
                   photoRoom("Storeroom", 0, 0, 1, 1),
                   photoRoom("Storage", 0, 0, 1, 1, true)};
    const QStringList board{" Exam 1 ", "Storage"};
    // The matched "exam 1" claims the board's entry in the board's trimmed spelling, which pushes
    // the unmatched first room to "Exam 1 2" and the second matched one to "Exam 1 3". WC gets no
    // name while Storeroom, just as small, does, so the name decides and not the size.
    EXPECT_EQ(defaultAssignments(draft, board, PhotoRooms::add),
              names({"Exam 1 2", nullptr, "Exam 1", "Exam 1 3", nullptr, "Storeroom", "Storage"}));
    EXPECT_EQ(defaultAssignments(draft, board, PhotoRooms::replace),
              names({"Exam 1", nullptr, "exam 1 2", "Exam 1 3", nullptr, "Storeroom", "Storage"}));
    // Here a board name is given out once and nothing is numbered, so the second matched "Exam 1"
    // stays empty.
    EXPECT_EQ(defaultAssignments(draft, board, PhotoRooms::match),
              names({nullptr, nullptr, "Exam 1", nullptr, nullptr, nullptr, "Storage"}));
}

TEST(PlanFromPhotoTest, HallwaysAndChosenRooms) {
    PlanDraft draft;
    draft.rooms = {hall(0, 0, 40, 5), photoRoom("A", 0, 10, 10, 10), hall(0, 30, 40, 5), photoRoom("B", 20, 10, 10, 10),
                   photoRoom("C", 30, 10, 10, 10)};
    // A blank choice drops room B just as an empty optional would, whereas hallways are placed
    // without any choice and are numbered among themselves.
    const PhotoPlan out =
        planFromPhoto(draft, FloorPlan(), PhotoRooms::replace, names({nullptr, "Exam", nullptr, "  ", "x"}), {});
    QStringList placed;
    for (const auto& e : out.plan.elements()) placed.append(e.name());
    EXPECT_EQ(placed, QStringList({"Hallway", "Exam", "Hallway 2", "x"}));
}

// k is 28800 divided by the middle room width, taking the upper of two middle values after
// sorting: 10, 20, 30, 40 gives 28800 / 30 = 960. For the width 50, k is 576, raised to 900; that
// makes 450, which lands on 448, a multiple of 8 like the other widths expected here.
TEST(PlanFromPhotoTest, ScaleFromTheMiddleRoom) {
    struct Case {
        QList<double> widths;
        double firstWidth;  // the first room's width on the plan
    } cases[] = {
        {{10, 20, 30, 40}, 96},  // k = 960: 10 wide -> 96 (raised to the minimum)
        {{30, 10, 20, 40}, 288},
        {{2}, 120},   // k clamped to 6000
        {{50}, 448},  // k clamped to 900
    };
    for (const auto& c : cases) {
        PlanDraft draft;
        QList<std::optional<QString>> chosen;
        for (double w : c.widths) {
            // The names must differ, because rooms that share a chosen name collapse into one
            // element.
            draft.rooms.append(photoRoom(QStringLiteral("R%1").arg(draft.rooms.size()), 0, 0, w, 10));
            chosen.append(draft.rooms.last().name);
        }
        const PhotoPlan out = planFromPhoto(draft, FloorPlan(), PhotoRooms::replace, chosen, {});
        EXPECT_EQ(out.plan.elements().first().w(), c.firstWidth) << c.widths.first();
    }
    // Only hallways: k = 28800 / 15 = 1920.
    PlanDraft halls;
    halls.rooms = {hall(0, 0, 10, 10)};
    EXPECT_EQ(planFromPhoto(halls, FloorPlan(), PhotoRooms::replace, {}, {}).plan.elements()[0].w(), 192);
}

// The middle width is 30, so k is 960. The draft's smallest x and y, both 5, move to 32, and Lobby
// lies (35 - 5) * 960 / 100 = 288 further right. Vertical distances are also divided by the
// aspect: (25 - 5) * 960 / 2 / 100 = 96.
TEST(PlanFromPhotoTest, PositionsDoorsAspectAndWaiting) {
    PlanDraft draft;
    draft.aspect = 2;
    draft.rooms = {photoRoom("Front", 5, 5, 30, 20, false, QStringLiteral("north")),
                   photoRoom("Lobby", 35, 25, 30, 20, false, QStringLiteral("North")),
                   photoRoom("Lounge", 65, 5, 30, 20, false, QStringLiteral("east"))};
    const PhotoPlan out = planFromPhoto(draft, FloorPlan({}, true, {"Ann"}, 2, 3), PhotoRooms::add,
                                        names({"Front", "Lobby", "lounge"}), {"front", "Exam 9"});
    const auto& e = out.plan.elements();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].x(), 32);
    EXPECT_EQ(e[0].y(), 32);
    EXPECT_EQ(e[0].w(), 288);
    EXPECT_EQ(e[0].h(), 96);  // 20 * 960 / 2 / 100 = 96
    EXPECT_EQ(e[0].door(), FloorDoorSide::north);
    EXPECT_EQ(e[0].doorAt(), 0.5);
    EXPECT_EQ(e[1].x(), 32 + 288);
    EXPECT_EQ(e[1].y(), 32 + 96);
    // Door words are case-sensitive: "North" is not read as north, and the room ends up with a
    // south door.
    EXPECT_EQ(e[1].door(), FloorDoorSide::south);
    EXPECT_TRUE(e[1].waiting());
    EXPECT_FALSE(e[2].waiting());
    EXPECT_EQ(e[2].door(), FloorDoorSide::east);
    EXPECT_FALSE(out.plan.locked());
    EXPECT_EQ(out.plan.staff(), QStringList({"Ann"}));
    EXPECT_EQ(out.plan.patientColor(), 2);
    EXPECT_EQ(out.whereNames, QStringList({"Lobby", "lounge"}));
    EXPECT_EQ(out.notOnPlan, QStringList({"Exam 9"}));
    EXPECT_EQ(out.mode, PhotoRooms::add);

    // Match mode adds no names to the board, even though Lobby and Lounge are not on it; replace
    // mode below lists every placed room, including the one already there.
    const PhotoPlan matched =
        planFromPhoto(draft, FloorPlan(), PhotoRooms::match, names({"Front", "Lobby", "Lounge"}), {"front", "Exam 9"});
    EXPECT_TRUE(matched.whereNames.isEmpty());
    EXPECT_EQ(matched.notOnPlan, QStringList({"Exam 9"}));
    const PhotoPlan replaced =
        planFromPhoto(draft, FloorPlan(), PhotoRooms::replace, names({"Front", "Lobby", "Lounge"}), {"front"});
    EXPECT_EQ(replaced.whereNames, QStringList({"Front", "Lobby", "Lounge"}));
    EXPECT_TRUE(replaced.notOnPlan.isEmpty());
}

TEST(PlanFromPhotoTest, CaseDuplicatesAndDefaultAspect) {
    PlanDraft draft;
    draft.aspect = 0;
    draft.rooms = {photoRoom("a", 0, 0, 30, 14), photoRoom("b", 0, 0, 30, 14)};
    const PhotoPlan out = planFromPhoto(draft, FloorPlan(), PhotoRooms::replace, names({"Exam", "EXAM"}), {});
    ASSERT_EQ(out.plan.elements().size(), 1);
    EXPECT_EQ(out.plan.elements()[0].h(), 96);  // 14 * 960 / 1.4 / 100 = 96
}

TEST(PlanFromPhotoTest, DegenerateDraftsStayFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PlanDraft draft;
    draft.aspect = nan;
    draft.rooms = {photoRoom("Zero", 0, 0, 0, 0), photoRoom("Flat", 5, 5, 10, 0),
                   photoRoom("Huge", 1e308, -1e308, 1e308, inf), photoRoom("NaN", nan, nan, nan, nan),
                   hall(inf, 0, 0, 0)};
    const PhotoPlan out =
        planFromPhoto(draft, FloorPlan(), PhotoRooms::replace, names({"Zero", "Flat", "Huge", "NaN", nullptr}), {});
    ASSERT_EQ(out.plan.elements().size(), 5);
    for (const FloorElement& e : out.plan.elements()) {
        // The finite check is needed beside the minimum width, since an infinite width would pass
        // the latter.
        EXPECT_TRUE(std::isfinite(e.x()) && std::isfinite(e.y()) && std::isfinite(e.w()) && std::isfinite(e.h()))
            << e.toString().toStdString();
        EXPECT_GE(e.w(), e.isHall() ? 56 : 96);
    }
}
