/*
 * Checks a button that switches between surfaces, and a cross painted from two bars. The first
 * test builds the widget for several current indexes, clicks its button and compares the index
 * handed to the callback, then changes the index without a click. The second compares the bar
 * geometry for a side of 40 with the pixels the painting leaves.
 */
#include "widgets/surface_tabs.h"
#include "ui/theme/app_theme.h"
#include "widgets/corv_button.h"
#include "widgets/medical_cross.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace corvane::widgets;

TEST(SurfaceTabs, NamesAndSelectsTheOtherSurface) {
    struct Row {
        int current;
        const char* label;
        int selects;
    };
    // Index 2 is expected to act like 1: the button reads "History" and leads back to 0.
    const Row rows[] = {{0, "Floor plan", 1}, {1, "History", 0}, {2, "History", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.current);
        std::optional<int> selected;
        SurfaceTabs tabs(row.current, [&](int index) { selected = index; });
        tabs.resize(300, 80);
        CorvButton* button = tabs.button();
        EXPECT_EQ(button->label(), QString::fromLatin1(row.label));
        EXPECT_EQ(button->fontSize(), 17);
        EXPECT_EQ(button->minHeight(), 56);
        EXPECT_FALSE(button->autoSize());
        EXPECT_EQ(button->buttonStyle().top, corvane::ui::classicDimTheme().buttons().neutral.top);
        const QPoint centre = button->faceRect().center().toPoint();
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        EXPECT_EQ(selected, row.selects);
    }
    SurfaceTabs tabs(0, {});
    tabs.setCurrent(1);
    EXPECT_EQ(tabs.button()->label(), QStringLiteral("History"));
}

TEST(MedicalCross, TwoRoundedBarsOfAQuarterTheSide) {
    // A quarter of 40 is 10, and centring the bar leaves (40 - 10) / 2 = 15 on either side.
    EXPECT_EQ(medicalCrossBar(40, true), QRectF(0, 15, 40, 10));
    EXPECT_EQ(medicalCrossBar(40, false), QRectF(15, 0, 10, 40));
    EXPECT_DOUBLE_EQ(medicalCrossRadius(40), 2.8);

    MedicalCross cross(40, Qt::red);
    EXPECT_EQ(cross.size(), QSize(40, 40));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintMedicalCross(painter, QRectF(0, 0, 40, 40), Qt::red);
    painter.end();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    // x = 2 lies left of the upright bar (15 to 25), so the level bar alone can colour this pixel;
    // (20, 37) tests the upright one likewise.
    EXPECT_EQ(image.pixelColor(2, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 37), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0) << "the corners stay empty";
    EXPECT_EQ(image.pixelColor(0, 15).alpha() < 255, true) << "rounded bar ends";
}
