/*
 * Drives a real button widget with synthetic mouse and key events and reads back its geometry,
 * animation state, callbacks, signals and painted pixels. A press starts an animation towards
 * fully down and a release runs it back, so most interaction tests wait for the animation to
 * settle between the two. The painting tests skip the animation and render straight into an image
 * at a given pressed amount. The label tests join buttons through a shared group, whose visible
 * members agree on one font size.
 */
#include "widgets/corv_button.h"
#include "support/wait_until.h"
#include "ui/themed_button.h"
#include "widgets/shrink_group.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using corvane::widgets::CorvButton;
using corvane::widgets::corvPressedAmount;

namespace {

// Counts runs of the two callbacks. The signals are watched separately, because a tap without a
// callback still emits one.
struct Counts {
    int pressed = 0;
    int longPressed = 0;
};

// A fatal assertion in a helper returns from the helper alone, so after a timeout the calling test
// carries on and its own checks fail next.
void settleButton(CorvButton& button) {
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !button.isAnimating(); }));
}

// The button painted at a pressed amount on a white ground, with room for
// its shadow; `origin` is where the face's top left lands.
const QPoint origin(CorvButton::kPaintMargins.left(), CorvButton::kPaintMargins.top());
// The image is the button's size plus the paint margins on each side, and the painter is moved by
// the left and top margins. A point of the face must therefore be shifted by the same offset
// before its pixel is read. The pressed amount goes straight to the paint call, so no event loop
// or animation is involved.
QImage paintedAt(CorvButton& button, double t) {
    QImage image(button.size().grownBy(CorvButton::kPaintMargins), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(origin);
    button.paintAt(painter, t);
    return image;
}

// Magenta, the ring colour the style rows use, has green 0 and blue 255 and so fails here. That is
// how a highlight's ring is told from a style's ring.
bool isYellow(QColor c) { return c.red() > 200 && c.green() > 170 && c.blue() < 130; }

// The button takes a function that picks its style from the app's set, not a finished style.
corvane::ui::CorvButtonStyle plainStyle(const corvane::ui::AppButtons& buttons) { return buttons.accent; }

}  // namespace

TEST(CorvButton, DefaultsAndGeometry) {
    CorvButton button(QStringLiteral("Send"), plainStyle);
    EXPECT_EQ(button.fontSize(), 22);
    EXPECT_EQ(button.minFontSize(), 12);
    EXPECT_EQ(button.fontWeight(), QFont::DemiBold);
    EXPECT_EQ(button.minHeight(), 56);
    EXPECT_FALSE(button.highlighted());
    EXPECT_TRUE(button.wrapWords());
    EXPECT_TRUE(button.autoSize());

    struct Row {
        QString label;
        double minHeight;
        double fontSize;
        int hintHeight;  // the face: the minimum height, or the label's line and margins
    };
    // The middle row's label needs 15 × 1.15 = 17.25, rounded up to 18, plus 16 for the margins:
    // 34. That is under the minimum of 40, so the minimum wins. The last row's minimum of 20 is
    // under its 42, so the label wins.
    const Row rows[] = {
        {QStringLiteral("Send"), 56, 22, 56},
        {QStringLiteral("Send"), 40, 15, 40},
        {QStringLiteral("Send"), 20, 22, 42},  // 22 × 1.15 rounded up, and 8 above and below
    };
    // One button takes all rows in turn, so the hint must follow the setters and not keep a value
    // from the row before.
    for (const Row& row : rows) {
        button.setLabel(row.label);
        button.setMinHeight(row.minHeight);
        button.setFontSize(row.fontSize);
        EXPECT_EQ(button.sizeHint().height(), row.hintHeight);
        EXPECT_GE(button.minimumSizeHint().height(), row.minHeight);
        EXPECT_GT(button.sizeHint().width(), 16);
    }
    // The last row left a minimum height of 20, so the defaults are put back before the face is
    // measured.
    button.setFontSize(22);
    button.setMinHeight(56);
    button.resize(240, 60);
    EXPECT_EQ(button.faceRect(), QRectF(0, 0, 240, 60)) << "the widget is the face";

    // In a parent, a layer under the button paints the look beyond its edges.
    QWidget parent;
    auto* inParent = new CorvButton(QStringLiteral("Go"), plainStyle, &parent);
    inParent->setGeometry(40, 40, 200, 56);
    parent.resize(400, 300);
    parent.show();
    ASSERT_NE(inParent->paintLayer(), nullptr);
    // The layer lies in the parent's coordinates and is the button's rectangle grown by the paint
    // margins, which leaves room for the shadow outside the button's own bounds. It has to follow
    // moves and hiding, as the next steps check.
    EXPECT_EQ(inParent->paintLayer()->geometry(), QRect(40, 40, 200, 56).marginsAdded(CorvButton::kPaintMargins));
    inParent->move(60, 50);
    EXPECT_EQ(inParent->paintLayer()->geometry().topLeft(),
              QPoint(60 - CorvButton::kPaintMargins.left(), 50 - CorvButton::kPaintMargins.top()));
    inParent->hide();
    EXPECT_TRUE(inParent->paintLayer()->isHidden());
    // Taken before the delete, as the button cannot be asked afterwards. A QPointer turns null
    // when its object is destroyed.
    QPointer<QWidget> layer = inParent->paintLayer();
    delete inParent;
    EXPECT_TRUE(layer.isNull()) << "the layer goes with its button";

    // Fully pressed: 2 % smaller about the centre and 4 lower.
    button.resize(220, 60);
    // For this 220 by 60 face, fully pressed means 215.6 by 58.8, with the centre going from (110,
    // 30) to (110, 34).
    const QRectF face = button.faceRect();
    QTest::mousePress(&button, Qt::LeftButton, {}, face.center().toPoint());
    settleButton(button);
    // The rectangle below is only exact at the end of the press, so a half-finished animation must
    // stop the test here.
    ASSERT_DOUBLE_EQ(button.pressedAmount(), 1.0);
    const QRectF down = button.pressedFaceRect();
    EXPECT_NEAR(down.width(), face.width() * 0.98, 1e-9);
    EXPECT_NEAR(down.height(), face.height() * 0.98, 1e-9);
    EXPECT_NEAR(down.center().x(), face.center().x(), 1e-9);
    EXPECT_NEAR(down.center().y(), face.center().y() + 4, 1e-9);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, face.center().toPoint());
    settleButton(button);
}

TEST(CorvButton, PressedAmountFollowsThePressAndReleaseCurves) {
    struct Row {
        double value;
        bool releasing;
        double low;
        double high;
    };
    // While releasing, the value runs from 1 down to 0, so the row at 0.38 comes earlier in time
    // than the one at 0.30. Both ends are exact, and 1.2 shows that a value above 1 is held at 1.
    const Row rows[] = {
        {0.0, false, 0.0, 0.0},  {1.0, false, 1.0, 1.0}, {0.5, false, 0.6, 0.95},  // ease out: ahead of linear
        {0.0, true, 0.0, 0.0},   {0.5, true, 1.0, 1.0},  {0.38, true, 1.0, 1.0},   // overshoot holds it down
        {0.30, true, 0.8, 0.99}, {0.1, true, 0.05, 0.6}, {1.2, true, 1.0, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.value << (row.releasing ? " releasing" : " pressing"));
        const double t = corvPressedAmount(row.value, row.releasing);
        EXPECT_GE(t, row.low);
        EXPECT_LE(t, row.high);
    }
    // Released from fully down, the button stays down for about the first 107 ms.
    int heldMs = 0;
    // Walks a linear release of 170 ms. At 107 ms the value is 1 - 107/170, about 0.371, which
    // lies between the table's 0.38, still fully down, and 0.30, already rising.
    for (int ms = 0; ms <= 170; ++ms) {
        const double value = 1.0 - ms / 170.0;
        // Stopping at the first amount below 1 makes the result the end of the unbroken hold, even
        // if the curve came back to 1 later.
        if (corvPressedAmount(value, true) < 1.0) break;
        heldMs = ms;
    }
    EXPECT_NEAR(heldMs, 107, 3);
}

TEST(CorvButton, GesturesAsATable) {
    enum class Gesture { tap, dragOff, longPress, tapWithoutCallback, disabled, keyboard };
    struct Row {
        const char* name;
        Gesture gesture;
        int pressed;
        int longPressed;
        bool animatedDown;
    };
    // The numbers are callback runs, and the last column tells whether the press animation ended
    // fully down. A tap without a callback is down but counts 0, while a disabled button does
    // neither.
    const Row rows[] = {
        {"tap taps on release", Gesture::tap, 1, 0, true},
        {"dragging off cancels", Gesture::dragOff, 0, 0, true},
        {"a long press only long-presses", Gesture::longPress, 0, 1, true},
        {"without onPressed it still animates", Gesture::tapWithoutCallback, 0, 0, true},
        {"a disabled button ignores presses", Gesture::disabled, 0, 0, false},
        {"space taps from the keyboard", Gesture::keyboard, 1, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CorvButton button(QStringLiteral("Go"), plainStyle);
        button.resize(200, 56);
        Counts counts;
        if (row.gesture != Gesture::tapWithoutCallback) button.setOnPressed([&] { ++counts.pressed; });
        // The long-press callback is given in its own row alone; the tap callback is set there
        // too, so that row also proves that a long press does not end in a tap.
        if (row.gesture == Gesture::longPress) button.setOnLongPress([&] { ++counts.longPressed; });
        if (row.gesture == Gesture::disabled) button.setEnabled(false);
        QSignalSpy tapped(&button, &CorvButton::tapped);
        // The long press runs on a real timer: on a busy machine it may fire in the pass that
        // ends the press animation, so the spy and the press's end are noted from the start.
        QSignalSpy longPressed(&button, &CorvButton::longPressed);
        // Stays empty if no press animation settles, as with a disabled button. An empty optional
        // does not equal 1.0, so that row reads as not down without a special case.
        std::optional<double> pressSettledAt;
        QObject::connect(&button, &CorvButton::settled, &button, [&] {
            // Keeps the first settled amount only. The release settles as well, at 0, and would
            // otherwise overwrite the press's end.
            if (!pressSettledAt) pressSettledAt = button.pressedAmount();
        });
        const QPoint centre = button.faceRect().center().toPoint();

        if (row.gesture == Gesture::keyboard) {
            QTest::keyPress(&button, Qt::Key_Space);
        } else {
            QTest::mousePress(&button, Qt::LeftButton, {}, centre);
        }
        EXPECT_EQ(counts.pressed, 0) << "nothing fires on press";
        settleButton(button);
        // Read before the release below, so it speaks of the press alone.
        const bool sawDown = pressSettledAt == 1.0;

        switch (row.gesture) {
            case Gesture::dragOff:
                // The point is 40 below the button's bottom edge. Leaving the face ends the
                // tracking at once, and the release out there must not tap.
                QTest::mouseMove(&button, QPoint(centre.x(), button.height() + 40));
                EXPECT_FALSE(button.isTracking());
                QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(centre.x(), button.height() + 40));
                break;
            case Gesture::longPress: {
                // The release must come after the long press has fired; an earlier one would make
                // this gesture a plain tap.
                ASSERT_TRUE(corvane::testing::waitForCount(longPressed, 1));
                QTest::mouseRelease(&button, Qt::LeftButton, {}, centre);
                break;
            }
            case Gesture::keyboard: QTest::keyRelease(&button, Qt::Key_Space); break;
            default: QTest::mouseRelease(&button, Qt::LeftButton, {}, centre); break;
        }
        settleButton(button);
        EXPECT_EQ(sawDown, row.animatedDown);
        EXPECT_EQ(counts.pressed, row.pressed);
        EXPECT_EQ(counts.longPressed, row.longPressed);
        // The signal does not depend on the callback: a tap without one still emits once, though
        // the callback count of that row is 0.
        EXPECT_EQ(tapped.size(), row.gesture == Gesture::tapWithoutCallback ? 1 : row.pressed);
        EXPECT_EQ(button.pressedAmount(), 0.0) << "back at rest";
    }
}

TEST(CorvButton, AReleaseMidPressReversesFromWhereItIs) {
    CorvButton button(QStringLiteral("Go"), plainStyle);
    button.resize(200, 56);
    const QPoint centre = button.faceRect().center().toPoint();
    // Press and release follow each other with no wait, so the release meets an animation that has
    // not reached 1.
    QTest::mousePress(&button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, centre);
    EXPECT_LT(button.controllerValue(), 1.0);
    settleButton(button);
    EXPECT_EQ(button.controllerValue(), 0.0);
}

TEST(CorvButton, RingOnlyWhenHighlightedOrTheStyleHasOne) {
    struct Row {
        const char* name;
        bool highlighted;
        bool styleRing;
        bool yellow;
        bool ring;
    };
    // The third flag asks for a yellow ring, the fourth for any ring at all. With both sources
    // set, yellow is expected, so the highlight's colour replaces the style's magenta.
    const Row rows[] = {
        {"plain", false, false, false, false},
        {"highlighted", true, false, true, true},
        {"style ring", false, true, false, true},
        {"highlight wins", true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const bool styleRing = row.styleRing;
        // Captures the flag by value, so the style function does not depend on the loop's
        // variables when the button calls it again.
        CorvButton button(QStringLiteral("Go"), [styleRing](const corvane::ui::AppButtons& b) {
            corvane::ui::CorvButtonStyle s = b.accent;
            if (styleRing) s.ring = QColor(Qt::magenta);
            return s;
        });
        button.setHighlighted(row.highlighted);
        button.resize(200, 56);
        const QRectF face = button.faceRect().translated(origin);
        const QImage image = paintedAt(button, 0);
        // The second pixel in from the left edge, below the gloss: the ring's place.
        const QColor ringPixel = image.pixelColor(QPoint(int(face.left()) + 1, int(face.center().y()) + 10));
        // Taken at the same height as the ring's pixel but 12 in from the edge, so shading that
        // runs from top to bottom is equal in both and a difference comes from the ring.
        const QColor facePixel = image.pixelColor(QPoint(int(face.left()) + 12, int(face.center().y()) + 10));
        EXPECT_EQ(isYellow(ringPixel), row.yellow);
        EXPECT_EQ(ringPixel != facePixel, row.ring) << ringPixel.name().toStdString();
    }
}

TEST(CorvButton, ShadowAndGlossWeakenWhenPressed) {
    CorvButton button(QStringLiteral("Go"), plainStyle);
    button.resize(200, 56);
    const QRectF face = button.faceRect().translated(origin);
    const QImage rest = paintedAt(button, 0);
    const QImage down = paintedAt(button, 1);
    // Below the face: the shadow darkens the white ground, less when pressed.
    const QPoint below(int(face.center().x()), int(face.bottom()) + 8);
    // The white ground has lightness 255, so the shadow must take off more than 20 here to be
    // counted as seen.
    EXPECT_LT(rest.pixelColor(below).lightness(), 235);
    EXPECT_GT(down.pixelColor(below).lightness(), rest.pixelColor(below).lightness());
    // The face darkens and loses its gloss: its top is darker pressed.
    const QPoint top(int(face.center().x()), int(face.top()) + 8);
    EXPECT_LT(down.pixelColor(top).lightness(), rest.pixelColor(top).lightness());
}

TEST(CorvButton, LabelsShrinkTogetherOrCutAfterTwoLines) {
    // Declared before the buttons, so it is destroyed after them and their pointer to it stays
    // valid throughout.
    corvane::widgets::ShrinkGroup group;
    CorvButton shortOne(QStringLiteral("OK"), plainStyle);
    CorvButton longOne(QStringLiteral("Send to every treatment room at once"), plainStyle);
    for (CorvButton* b : {&shortOne, &longOne}) {
        b->setGroup(&group);
        b->resize(160, 56);
        // Showing matters: a hidden button is not counted as a member and does not affect the
        // shared size.
        b->show();
    }
    // The long label cannot fit at 22 in a width of 160, so it sets the size, and the short one
    // follows although it would fit at 22.
    EXPECT_LT(longOne.labelPixelSize(), 22);
    EXPECT_EQ(shortOne.labelPixelSize(), longOne.labelPixelSize());
    EXPECT_EQ(group.members(), 2);

    // A hidden member no longer holds the others down; shown again, it does.
    longOne.hide();
    EXPECT_EQ(group.members(), 1);
    // With the long label gone, the short one returns to its full size without being touched
    // itself.
    EXPECT_EQ(shortOne.labelPixelSize(), 22);
    longOne.show();
    EXPECT_EQ(shortOne.labelPixelSize(), longOne.labelPixelSize());
    EXPECT_LT(shortOne.labelPixelSize(), 22);

    CorvButton plain(QStringLiteral("A label far too long to fit in two lines of this narrow button"), plainStyle);
    // Without auto-sizing the font stays at 22, so the text is cut after the second line and ends
    // in an ellipsis (U+2026).
    plain.setAutoSize(false);
    plain.resize(140, 60);
    EXPECT_EQ(plain.labelPixelSize(), 22);
    const QStringList lines = plain.labelLinesShown();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();

    // Auto-sized: a label that fits at the smallest size is not cut.
    CorvButton fits(QStringLiteral("Reception desk"), plainStyle);
    fits.resize(100, 56);
    EXPECT_FALSE(fits.labelLinesShown().join(QString()).contains(QChar(0x2026)));
}
