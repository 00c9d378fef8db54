// The who's-in strip drawn from its kept image: the same pixels as a direct draw
// at each pixel ratio, over a floor and under the view's rounded frame, and drawn
// afresh whenever anything it shows changes.

#include "widgets/floor/plan/floor_strip_picture.h"
#include "floor_device_frame.h"
#include "floor_layers_frames.h"
#include "floor_plan_view_fixture.h"
#include "models/people/staff_day.h"
#include "support/wait_until.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_frame_border.h"
#include "widgets/floor/plan/floor_hit_tests.h"

#include <gtest/gtest.h>

#include <QLinearGradient>

#include <functional>

using namespace corvane;
using namespace corvane::testing;
using widgets::floor::FloorStripContent;
using widgets::floor::FloorStripPicture;
using widgets::floor::FloorViewport;

namespace {

// Checks the strip's kept image in two ways. The first test paints a hand-made strip content
// directly and through FloorStripPicture, over the same floor and clip, and compares the pixels
// and the number of draws. The second drives a whole floor view through a chain of changes, and
// after each one compares a frame using the kept image with a frame drawn whole. The draw counter
// tells whether the image was reused, and the pixel comparison whether reusing it was right.
// stripContent supplies fixed colours, fonts and three differing tokens, so nothing but the size
// and the pixel ratio varies.
FloorStripContent stripContent(QSize size, double dpr) {
    using namespace widgets::floor;
    FloorStripContent c;
    c.size = size;
    c.dpr = dpr;
    c.row = QColor(240, 242, 246);
    c.line = QColor(30, 90, 200, 160);
    c.lineHeight = 3;
    c.ink = QColor(20, 20, 30);
    c.mutedText = QColor(90, 90, 110);
    c.faintText = QColor(150, 150, 160);
    QFont f;
    f.setPixelSize(13);
    c.titleFont = f;
    f.setPixelSize(11);
    c.subFont = f;
    c.nobodyFont = f;
    f.setPixelSize(10);
    c.captionFont = f;
    c.title = QStringLiteral("Who's in today");
    c.subtitle = QStringLiteral("2 here · 1 at lunch");
    for (int i = 0; i < 3; ++i) {
        FloorStripToken t;
        t.look.key = QStringLiteral("s:%1").arg(i);
        t.look.staff = true;
        t.look.monogram = QStringLiteral("A%1").arg(i);
        t.look.fill = QColor(60 + 40 * i, 120, 200);
        t.look.border = Qt::white;
        t.look.tag = QStringLiteral("Staff %1").arg(i);
        t.look.tagText = Qt::white;
        t.look.tagFill = QColor(40, 40, 60);
        t.look.face = Qt::white;
        // The last token is faded, so its see-through pixels have to blend with the floor the same
        // way from the image as from a direct draw.
        t.look.opacity = i == 2 ? kFadedOpacity : 1.0;
        // The middle token goes without a badge and has a red caption below, so the strip mixes
        // both kinds.
        if (i != 1) {
            // The badge reaches the band's bottom.
            t.look.badge = QStringLiteral("Lunch until 13:30");
            t.look.badgeFill = QColor(250, 230, 200);
            t.look.badgeBorder = QColor(200, 120, 40);
            t.look.badgeText = QColor(120, 60, 0);
        }
        t.top = stripTokenTop(i, size.height());
        t.caption = FloorStripCaption{QStringLiteral("In 08:1%1").arg(i), i == 1 ? Qt::red : c.mutedText};
        c.tokens.append(t);
    }
    return c;
}

// A floor that shows any pixel the strip leaves or blends wrongly: a gradient and fine lines.
void paintFloorUnder(QPainter& p, QSize size) {
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(200, 60, 60));
    g.setColorAt(1, QColor(40, 160, 90));
    p.fillRect(QRect(QPoint(), size), g);
    p.setPen(QPen(QColor(0, 0, 0, 120), 0.7));
    for (int x = 0; x < size.width(); x += 7) p.drawLine(QPointF(x + 0.3, 0), QPointF(x - 40, size.height()));
}

TEST(FloorStripPicture, TheKeptStripPutsTheSamePixelsAsADirectDraw) {
    struct Case {
        const char* what;
        double dpr;
        QSize size;
        bool kept;
    };
    // Keeping an image needs the band's top on a whole device pixel. At ratio 1.25 a height of 300
    // ends at 375, but 299 ends at 373.75 and moves the top off the grid too; at 1.5 a height of
    // 299 ends at 448.5.
    const QList<Case> cases{
        {"ratio 1", 1, {400, 300}, true},
        {"ratio 1.25", 1.25, {400, 300}, true},
        {"ratio 2", 2, {400, 300}, true},
        // The band's top falls between device pixels: drawn directly.
        {"ratio 1.25, top between pixels", 1.25, {400, 299}, false},
        {"ratio 1.5, odd size", 1.5, {399, 299}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool lit : {false, true}) {
            SCOPED_TRACE(lit ? "a lit token" : "none lit");
            FloorStripContent content = stripContent(c.size, c.dpr);
            if (lit) {
                // A lit token glows, and the glow changes from frame to frame, so a strip with one
                // is drawn directly even where its size would allow an image.
                content.tokens[1].look.lit = true;
                content.tokens[1].look.glow = QColor(255, 180, 0);
                content.glowValue = 0.4;
            }
            // Each frame starts from the same floor and the same rounded clip, so any difference
            // comes from the strip alone.
            const auto frame = [&](const std::function<void(QPainter&)>& strip) {
                return floorDeviceFrame(c.dpr, [&](QPainter& p) {
                    paintFloorUnder(p, QSize(400, 300));
                    p.setClipPath(widgets::floor::floorFramePath(QSizeF(c.size)));
                    strip(p);
                });
            };
            widgets::floor::GlowPixmaps glows;
            const QImage direct = frame([&](QPainter& p) { widgets::floor::paintFloorStrip(p, content, glows); });
            // A new picture for each case starts with no image and no draws counted.
            FloorStripPicture picture;
            const QImage first = frame([&](QPainter& p) { picture.paint(p, content, glows); });
            const QImage again = frame([&](QPainter& p) { picture.paint(p, content, glows); });
            EXPECT_EQ(floorLayersFirstDifference(first, direct).toStdString(), "");
            EXPECT_EQ(floorLayersFirstDifference(again, direct).toStdString(), "") << "from the kept image";
            // Two paints cost one draw when the second comes from the image, and two when nothing
            // is kept. The pixels must match in both cases.
            const bool kept = c.kept && !lit;
            EXPECT_EQ(picture.holds(content), kept);
            EXPECT_EQ(picture.draws(), kept ? 1 : 2);
        }
    }
}

// Three staff members without a room, one in, one at lunch and one gone out, plus a patient
// without a room, give the strip tokens of different kinds.
widgets::FloorViewInputs stripData(FloorViewFixture& f) {
    widgets::FloorViewInputs in = f.data(false);
    in.staffNames = {"Ana", "Ben", "Cleo"};
    const models::Timestamp now = floorTestNow();
    in.staffDays = models::StaffDays()
                       .markIn("Ana", now.addSecs(-3600))
                       .lunch("Ben", now.addSecs(-20 * 60))
                       .out("Cleo", now.addSecs(-60));
    in.people.insert("s:Ana", floorStaff("Ana", std::nullopt));
    in.people.insert("s:Ben", floorStaff("Ben", std::nullopt));
    in.people.insert("s:Cleo", floorStaff("Cleo", std::nullopt));
    in.people.insert("p7", floorPatient(7, std::nullopt));
    return in;
}

TEST(FloorStripPicture, EachChangeTheStripShowsDrawsItAfresh) {
    struct Case {
        const char* what;
        std::function<void(FloorViewFixture&)> change;
        bool fresh;
    };
    // The cases run in this order on one view and build on each other: the drag is picked up in
    // one, carried over the strip in the next and dropped in a third, and the glow can only step
    // once a token is lit.
    const QList<Case> cases{
        {"nothing changed", [](FloorViewFixture&) {}, false},
        {"a person arrives",
         [](FloorViewFixture& f) {
             auto in = f.view->data();
             // A person without a room has a place in the strip, so this arrival changes it.
             in.people.insert("p8", floorPatient(8, std::nullopt));
             f.view->setData(in);
         },
         true},
        {"a caption's minute changes",
         [](FloorViewFixture& f) {
             auto in = f.view->data();
             // Ben's lunch now began 19 minutes ago instead of 20. The two clock steps that
             // follow, 1 and 30 minutes, bring it to 50 minutes.
             in.staffDays = in.staffDays->lunch("Ben", f.now->addSecs(-19 * 60));
             f.view->setData(in);
         },
         true},
        {"the clock moves on a minute", [](FloorViewFixture& f) { *f.now = f.now->addSecs(60); }, true},
        {"a lunch runs over", [](FloorViewFixture& f) { *f.now = f.now->addSecs(30 * 60); }, true},
        {"a token is lifted over a room",
         [](FloorViewFixture& f) {
             // The token comes from a room and stays over the floor, so the strip's image must be
             // reused while it is carried. The button is not released here; the next two cases go
             // on with the same drag.
             const QPoint from = f.at(floorLayersTokenPoint(*f.view, "p1"));
             f.press(from);
             f.move(from + QPoint(12, 0));
             f.move(f.at({550, 100}));
         },
         false},
        {"the token is dragged over the strip",
         [](FloorViewFixture& f) { f.move(QPoint(120, f.view->viewport()->height() - 30)); }, true},
        {"the token is dropped in the strip",
         [](FloorViewFixture& f) { f.release(QPoint(120, f.view->viewport()->height() - 30)); }, true},
        {"the view is resized",
         [](FloorViewFixture& f) {
             const QSize was = f.view->viewport()->size();
             f.view->resize(900, 640);
             settle();
             // Had the viewport kept its size, the case would prove nothing about resizing.
             EXPECT_NE(f.view->viewport()->size(), was);
         },
         true},
        {"a strip token is lit",
         [](FloorViewFixture& f) {
             auto in = f.view->data();
             in.incomingRoom = QStringLiteral("Exam 2");
             in.incomingStaff = {QStringLiteral("Ana")};
             f.view->setData(in);
         },
         true},
        {"the lit token's glow steps", [](FloorViewFixture& f) { f.view->setGlowValueForFrame(0.7); }, true},
    };
    FloorViewFixture f;
    f.make(stripData(f), f.env());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get(), kSpyWaitMs));
    f.view->setGlowValueForFrame(0.3);
    FloorViewport* viewport = f.view->viewport();
    // One frame up front fills the kept image; without it the first case, where nothing changes,
    // would count a draw.
    floorLayersFrame(viewport, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A change may repaint the view at once: that draw counts too.
        const int before = viewport->stripPicture().draws();
        c.change(f);
        // The glow is read once and set before both frames, so that a step of its animation
        // between them cannot show up as a difference.
        const double glow = f.view->glowValue();
        f.view->setGlowValueForFrame(glow);
        const QImage kept = floorLayersFrame(viewport, true);
        // The count is compared before the whole frame is drawn, so only the change and the first
        // frame can add to it. It may grow by more than one, as a change can repaint several
        // times.
        EXPECT_EQ(viewport->stripPicture().draws() > before, c.fresh);
        f.view->setGlowValueForFrame(glow);
        const QImage whole = floorLayersFrame(viewport, false);
        EXPECT_EQ(floorLayersFirstDifference(kept, whole).toStdString(), "");
    }
}

}  // namespace
