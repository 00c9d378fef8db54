// A floor plan from a photo with a fake chooser and a fake assistant: the
// picture is shrunk to 1500 px as PNG without decoding it whole, the Where
// buttons change only when the mode asks, a refused change gives no plan, a
// mode switch resets the choices, and hostile drafts neither break the
// preview nor the sketch.

#include "widgets/floor/photo/photo_plan_flow.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "widgets/floor/photo/photo_plan_preview.h"
#include "widgets/floor/photo/plan_sketch.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

using namespace corvane;
using namespace corvane::widgets::floor;
using models::PhotoRooms;

namespace {

// The buffer writes into the byte array, so the encoded file can be returned without touching the
// disk. Filling matters because a new QImage has undefined pixels.
QByteArray imageBytes(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QSize pngSize(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // No format is given to the reader, so it finds it from the content; this fails if the picture
    // was passed on in its first format.
    EXPECT_EQ(reader.format(), "png");
    return reader.size();
}

// Front is not among the rooms the tests give the office, Exam 1 is, and Corridor is marked as a
// hall. The tests choose by index, so the order matters: 0 is Front and 1 is Exam 1.
models::PlanDraft officeDraft() {
    models::PlanDraft draft;
    draft.rooms = {{"Front", "Front", false, 0, 0, 3, 2, std::nullopt, false},
                   {"Exam 1", "Exam 1", false, 3, 0, 3, 2, std::nullopt, true},
                   {"Corridor", "Corridor", true, 0, 2, 6, 1, std::nullopt, false}};
    return draft;
}

TEST(PhotoPlanFlow, PhotosAreShrunkToTheLongestSideAndSentAsPng) {
    struct Case {
        QSize in;
        const char* format;
        QSize out;
    };
    // The longer side becomes 1500 and the other follows: 4000 by 3000 is scaled by 0.375 to 1500
    // by 1125, and 3001 by 1000 gives 499.8, rounded to 500. A picture already at 1500 keeps its
    // size but still comes out as PNG.
    for (const Case& c : {Case{{4000, 3000}, "jpg", {1500, 1125}}, Case{{1500, 800}, "jpg", {1500, 800}},
                          Case{{3001, 1000}, "png", {1500, 500}}, Case{{1000, 3000}, "bmp", {500, 1500}}}) {
        const auto png = shrinkPhoto(imageBytes(c.in, c.format));
        ASSERT_TRUE(png);
        EXPECT_EQ(pngSize(*png), c.out) << c.in.width();
    }
    // Bytes that are no picture, or no bytes at all, give an empty result and not an empty
    // picture.
    EXPECT_FALSE(shrinkPhoto(QByteArray("not a picture")));
    EXPECT_FALSE(shrinkPhoto(QByteArray()));
}

// Everything one run of the flow did: what the assistant was sent, which room changes the host was
// asked for, the notes shown and the final answer.
struct FlowRun {
    QList<QPair<QStringList, bool>> setterCalls;
    // The plans handed to the host with the rooms.
    QList<models::FloorPlan> plansWithRooms;
    QStringList notes;
    QByteArray sent;
    std::optional<widgets::FloorPhotoPlan> answer;
};

// Runs the whole flow with fakes for choosing, drafting and noting. The fakes write into the local
// result by reference, which holds because the flow is awaited to its end before the function
// returns.
FlowRun runFlow(PhotoRooms mode, bool setterAnswer, bool withSetter = true) {
    FlowRun run;
    QWidget screen;
    PhotoPlanFlowDeps deps;
    // The size is above the limit, so the bytes that reach the assistant show whether the flow
    // shrank them on the way.
    deps.pick = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return imageBytes({4000, 3000}, "jpg"); };
    deps.draft = [&run](QByteArray png, QStringList) -> QCoro::Task<PhotoDraftAnswer> {
        run.sent = png;
        co_return PhotoDraftAnswer{officeDraft(), std::nullopt};
    };
    deps.review = [mode](QWidget*, models::PlanDraft draft, models::FloorPlan plan, QStringList rooms,
                         bool canChange) -> QCoro::Task<std::optional<models::PhotoPlan>> {
        // Uses the real preview but no dialog: it sets the mode and takes the result at once, so
        // the plan comes from that mode's default choices.
        PhotoPlanPreview preview(draft, plan, rooms, canChange);
        preview.setMode(mode);
        co_return preview.result();
    };
    deps.note = [&run](QString text) { run.notes << text; };
    widgets::FloorPhotoRoomsAndPlan setter;
    if (withSetter)
        setter = [&run, setterAnswer](QStringList rooms, bool replace,
                                      models::FloorPlan plan) -> QCoro::Task<widgets::FloorPhotoWrite> {
            run.setterCalls.append({rooms, replace});
            run.plansWithRooms.append(plan);
            // One answer serves for both the rooms and the plan, as if the host had done or
            // refused them together.
            co_return widgets::FloorPhotoWrite{setterAnswer, setterAnswer};
        };
    run.answer = corvane::testing::awaitTask(
        floorPlanFromPhotoFlow(&screen, models::FloorPlan(), setter, {"Exam 1", "Lab"}, deps));
    return run;
}

// Only the add and replace modes ask the host, once each, and the flag tells them apart: false
// adds to the rooms, true replaces them. Keeping the rooms asks nothing and returns an unsaved
// plan for the view to save.
TEST(PhotoPlanFlow, WhereButtonsChangeOnlyWhenTheModeAsksAndFirst) {
    const FlowRun match = runFlow(PhotoRooms::match, true);
    EXPECT_TRUE(match.setterCalls.isEmpty()) << "keep my rooms never touches the Where buttons";
    ASSERT_TRUE(match.answer);
    EXPECT_FALSE(match.answer->saved) << "the view saves a plan that changes no rooms";
    EXPECT_EQ(pngSize(match.sent), QSize(1500, 1125));

    const FlowRun add = runFlow(PhotoRooms::add, true);
    ASSERT_EQ(add.setterCalls.size(), 1);
    EXPECT_FALSE(add.setterCalls.first().second);
    EXPECT_TRUE(add.setterCalls.first().first.contains("Front"));
    ASSERT_TRUE(add.answer);
    // The rooms and the plan are one action of the host: it saved the plan it was handed.
    EXPECT_TRUE(add.answer->saved);
    ASSERT_EQ(add.plansWithRooms.size(), 1);
    // The host must get the same plan the caller receives; otherwise the saved plan and the one on
    // the screen would differ.
    EXPECT_TRUE(add.plansWithRooms.first().sameContentAs(add.answer->plan));

    const FlowRun replace = runFlow(PhotoRooms::replace, true);
    ASSERT_EQ(replace.setterCalls.size(), 1);
    EXPECT_TRUE(replace.setterCalls.first().second);
}

// The host is asked once and refuses. The flow then gives no plan, so none can refer to rooms that
// were not added, and it tells the user why.
TEST(PhotoPlanFlow, ARefusedWhereButtonChangeGivesNoPlan) {
    const FlowRun run = runFlow(PhotoRooms::add, false);
    EXPECT_EQ(run.setterCalls.size(), 1);
    EXPECT_FALSE(run.answer);
    EXPECT_EQ(run.notes, QStringList{"Your rooms could not be changed, so the plan was not either. Check the "
                                     "connection and try again."});
}

TEST(PhotoPlanFlow, AFailedDraftTellsItsSentence) {
    QWidget screen;
    PhotoPlanFlowDeps deps;
    QStringList notes;
    deps.pick = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return imageBytes({800, 600}, "png"); };
    // An answer with neither a draft nor a sentence of its own. No review is set here, so the flow
    // has to stop before that step, as calling an empty std::function throws.
    deps.draft = [](QByteArray, QStringList) -> QCoro::Task<PhotoDraftAnswer> { co_return PhotoDraftAnswer{}; };
    deps.note = [&](QString text) { notes << text; };
    EXPECT_FALSE(corvane::testing::awaitTask(floorPlanFromPhotoFlow(&screen, models::FloorPlan(), {}, {}, deps)));
    EXPECT_EQ(notes, QStringList{"That picture could not be read."});
    // An assistant that throws still closes the reading dialog and says the picture could not be read.
    notes.clear();
    deps.draft = [](QByteArray, QStringList) -> QCoro::Task<PhotoDraftAnswer> {
        throw std::runtime_error("offline");
        // Never reached, but a co_return makes the lambda a coroutine. The exception is then kept
        // in the task and thrown where the flow awaits it, not at the call.
        co_return PhotoDraftAnswer{};
    };
    EXPECT_FALSE(corvane::testing::awaitTask(floorPlanFromPhotoFlow(&screen, models::FloorPlan(), {}, {}, deps)));
    EXPECT_EQ(notes, QStringList{"That picture could not be read."});
    // Lets pending events run first, so a dialog that closes or is deleted later has had its turn.
    // One that still exists passes as long as it is hidden.
    corvane::testing::settle();
    for (auto* dialog : screen.findChildren<QDialog*>("photo-plan-reading")) EXPECT_FALSE(dialog->isVisible());
    // A chooser that fails says so; one that is cancelled says nothing.
    notes.clear();
    deps.pick = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
        throw std::runtime_error("no access");
        co_return std::nullopt;
    };
    EXPECT_FALSE(corvane::testing::awaitTask(floorPlanFromPhotoFlow(&screen, models::FloorPlan(), {}, {}, deps)));
    EXPECT_EQ(notes, QStringList{"The picture could not be opened."});
}

TEST(PhotoPlanPreview, ASwitchOfModeResetsEveryChoice) {
    PhotoPlanPreview preview(officeDraft(), models::FloorPlan(), {"Exam 1", "Lab"}, true);
    // Taken before any choice is made, as the state a round trip through another mode must bring
    // back.
    const auto defaults = preview.names();
    preview.choose(0, QStringLiteral("Lab"));
    EXPECT_EQ(preview.names()[0], QStringLiteral("Lab"));
    // Two switches are needed: going to add and back to match drops the choice of Lab, although
    // the final mode is the one it was made in.
    preview.setMode(PhotoRooms::add);
    preview.setMode(PhotoRooms::match);
    EXPECT_EQ(preview.names(), defaults);
    // Without the right to change rooms: no mode control, and only the office's rooms offered.
    PhotoPlanPreview fixed(officeDraft(), models::FloorPlan(), {"Exam 1", "Lab"}, false);
    EXPECT_EQ(fixed.findChild<QWidget*>("photo-plan-mode"), nullptr);
    QStringList texts;
    // The offered rooms come in the office's order, with leaving out last. The draft's own name,
    // Front, is not offered, since it would need a new room.
    for (const auto& [value, text] : photoRoomChoices(officeDraft(), {"Exam 1", "Lab"}, PhotoRooms::match, 0))
        texts << text;
    EXPECT_EQ(texts, (QStringList{"Exam 1", "Lab", "Leave out"}));
}

// Reaches the same state from two sides: a draft that holds just a hall, and one whose two rooms
// are both left out so that only its hall remains. A hall alone does not make a plan, and the use
// button must be disabled accordingly.
TEST(PhotoPlanPreview, OnlyHallsOrNothingLeftCannotBeUsed) {
    models::PlanDraft halls;
    halls.rooms = {{"Corridor", "Corridor", true, 0, 0, 6, 1, std::nullopt, false}};
    PhotoPlanPreview preview(halls, models::FloorPlan(), {"Exam 1"}, true);
    EXPECT_FALSE(preview.usable());
    EXPECT_FALSE(preview.findChild<QPushButton*>("photo-plan-use")->isEnabled());
    PhotoPlanPreview left(officeDraft(), models::FloorPlan(), {"Exam 1"}, false);
    left.choose(0, kLeaveOut);
    left.choose(1, kLeaveOut);
    EXPECT_FALSE(left.usable());
}

TEST(PlanSketch, ExtentAspectAndHostileSizes) {
    using models::FloorElement;
    using models::FloorElementKind;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QList<FloorElement> elements;
        double aspect;
        int drawn;
    };
    // The aspect is width by height of what can be drawn. 500 by 100 would be 5 but is capped at
    // 3.2, and with nothing to draw it falls back to 1.6. In the last row the NaN and infinite
    // rooms are dropped, so the remaining 200 by 100 gives 2.0.
    const Case cases[] = {
        {{FloorElement("A", FloorElementKind::room, 0, 0, 500, 100)}, 3.2, 1},
        {{FloorElement("A", FloorElementKind::room, 0, 0, 100, 100)}, 1.0, 1},
        {{FloorElement("A", FloorElementKind::room, 0, 0, 300, 200)}, 1.5, 1},
        {{}, 1.6, 0},
        {{FloorElement("Z", FloorElementKind::room, 0, 0, 0, 0)}, 1.6, 0},
        {{FloorElement("N", FloorElementKind::room, nan, 0, 100, 100),
          FloorElement("I", FloorElementKind::room, 0, 0, inf, 100),
          FloorElement("A", FloorElementKind::room, 0, 0, 200, 100)},
         2.0,
         1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(extentAspect(c.elements), c.aspect);
        const auto placed = PlanSketch::layout(c.elements, QSizeF(400, 250));
        // Elements with no size or with values that are not finite must be left out here, not
        // placed with a made-up rectangle.
        EXPECT_EQ(placed.size(), c.drawn);
        for (const auto& [name, rect] : placed) {
            EXPECT_TRUE(std::isfinite(rect.width()) && std::isfinite(rect.left()));
            // The area is 400 wide; the bound leaves a little over 4 beyond it.
            EXPECT_LE(rect.right(), 404.1);
        }
    }
}

TEST(PhotoPlanPreview, HostileDraftsShowWithoutHarm) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    models::PlanDraft zero;
    // One room without any size and one that is NaN throughout, together with an aspect of 0, aim
    // at divisions and scaling.
    zero.rooms = {{"A", "A", false, 0, 0, 0, 0, std::nullopt, false}, {"B", "B", false, nan, nan, nan, nan, {}, false}};
    zero.aspect = 0;
    models::PlanDraft many;
    // Lays 2000 rooms of 1 by 1 in a grid of 50 columns and 40 rows, so the sketch has to cope
    // with their number and not with odd values.
    for (int i = 0; i < 2000; ++i)
        many.rooms.append({"R" + QString::number(i), "R" + QString::number(i), false, double(i % 50), double(i / 50), 1,
                           1, std::nullopt, false});
    for (const auto& draft : {zero, many}) {
        PhotoPlanPreview preview(draft, models::FloorPlan(), {"Exam 1"}, true);
        preview.show();
        // Switches after showing, so the preview is also rebuilt with the bad draft while it is
        // visible.
        preview.setMode(PhotoRooms::replace);
        auto* sketch = preview.findChild<PlanSketch*>();
        ASSERT_NE(sketch, nullptr);
        // Keeps the image at least 10 by 10: with a sketch of no size it would be a null image,
        // and nothing could be painted on it.
        QImage canvas(sketch->size().expandedTo(QSize(10, 10)), QImage::Format_ARGB32);
        // Calls the sketch's painting directly, without waiting for a paint event. Getting past
        // this line is the result that counts; the pixels are not checked.
        sketch->render(&canvas);
        SUCCEED();
    }
}

}  // namespace
