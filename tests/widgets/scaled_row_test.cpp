// The full-screen header row: at its own size while it fits, scaled down as a
// whole when narrower, its labels always on one line and never cut.

#include "widgets/scaled_row.h"

#include "widgets/corv_button.h"
#include "widgets/surface_tabs.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace corvane::widgets;

namespace {

CorvButton* scaledRowButton(const char* label) {
    return new CorvButton(QString::fromUtf8(label), [](const corvane::ui::AppButtons& b) { return b.neutral; });
}

TEST(ScaledRow, ScalesDownAsAWholeAndNeverWrapsALabel) {
    struct Case {
        int width;
        bool scaled;
    };
    // The board's top row at a wide window, the narrow shot, and narrower still.
    const Case cases[] = {{1256, false}, {600, false}, {396, true}, {300, true}, {236, true}, {160, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget window;
        auto* row = new ScaledRow(8, &window);
        auto* tabs = new SurfaceTabs(SurfaceTabs::kBoardSurface, {});
        CorvButton* hide = scaledRowButton("\u25C9  Hide Acknowledged");
        hide->setFontSize(17);
        hide->setMinHeight(56);
        CorvButton* back = scaledRowButton("Back");
        back->setFixedSize(90, 44);
        row->addControl(tabs, tabs->button());
        row->addStretch();
        row->addButton(hide);
        row->addButton(back);
        const double natural = row->naturalWidth();
        row->resize(c.width, row->sizeHint().height());
        window.resize(c.width, 200);
        window.show();
        QApplication::processEvents();

        EXPECT_EQ(row->scale() < 1.0, c.scaled);
        const double s = row->scale();
        EXPECT_EQ(row->height(), int(std::ceil(56 * s)));
        // Left group from the left edge, right group to the right edge, never overlapping.
        EXPECT_EQ(tabs->x(), 0);
        EXPECT_LE(back->geometry().right(), c.width);
        EXPECT_GE(back->geometry().right(), c.width - 2);
        EXPECT_LT(tabs->geometry().right(), hide->x());
        EXPECT_LT(hide->geometry().right(), back->x());
        if (!c.scaled) {
            EXPECT_EQ(back->size(), QSize(90, 44));
            EXPECT_EQ(hide->fontSize(), 17);
            EXPECT_GE(c.width, natural);
        } else {
            EXPECT_LT(back->width(), 90);
            EXPECT_LT(hide->fontSize(), 17);
        }
        for (CorvButton* button : {tabs->button(), hide, back}) {
            SCOPED_TRACE(button->label().toStdString());
            const QStringList lines = button->labelLinesShown();
            ASSERT_EQ(lines.size(), 1) << "wrapped: " << lines.join(u'|').toStdString();
            EXPECT_EQ(lines.first(), button->label().trimmed()) << "cut";
        }
    }
}

}  // namespace
