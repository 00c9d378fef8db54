/*
 * Checks the label widths a ButtonSetFitter measures with real fonts, and when it measures again.
 * A label has a one-line width and a narrowest width at which it wraps into two lines; linesAt
 * recounts the lines with QTextLayout as a second opinion. The cache tests watch the measurements
 * counter, which must stand still for a repeated question. The last tests hand the fitter to
 * layoutBoardGrid, where its widths bound the columns and a repeated layout must cost no
 * measuring.
 */
#include "widgets/board/button_set_fitter.h"
#include "widgets/board/board_grid_geometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

using namespace corvane::widgets;

namespace {

// Lines the label wraps into at that width (word wrap only).
int linesAt(const QString& label, const QFont& font, double width) {
    // A word wider than the line is not broken but runs over the edge, so below the longest word's
    // width the count says nothing about the fit.
    QTextLayout layout(label, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), which goes on where this line ends.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

}  // namespace

TEST(ButtonSetFitter, MeasuresOneAndTwoLineWidths) {
    const QFont font = _renderedLabelFont(QApplication::font(), 14, 1.0);
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
    const QFontMetricsF metrics(font);

    // One word: both widths are its one-line width.
    const auto word = _measureLabel(QStringLiteral("Hygienist"), font);
    EXPECT_DOUBLE_EQ(word.natural, metrics.horizontalAdvance(QStringLiteral("Hygienist")));
    EXPECT_DOUBLE_EQ(word.twoLine, word.natural);

    // Several words: narrower than one line, never narrower than the longest word,
    // and two lines at that width (within the search's 1 px).
    const QString label = QStringLiteral("Bring the patient to exam room three please");
    const auto two = _measureLabel(label, font);
    EXPECT_DOUBLE_EQ(two.natural, metrics.horizontalAdvance(label));
    EXPECT_LT(two.twoLine, two.natural * 0.75);
    EXPECT_GE(two.twoLine, metrics.horizontalAdvance(QStringLiteral("patient")));
    EXPECT_LE(linesAt(label, font, two.twoLine), 2);
    // Stepping back 2 px is more than the search's error of 1 px, so the width tried is below the
    // true two-line width.
    EXPECT_GT(linesAt(label, font, two.twoLine - 2), 2);

    // Two words fit in two lines at the longer one's width.
    const auto pair = _measureLabel(QStringLiteral("Exam Sterilisation"), font);
    EXPECT_DOUBLE_EQ(pair.twoLine, metrics.horizontalAdvance(QStringLiteral("Sterilisation")));

    // Blank and huge labels measure without trouble.
    EXPECT_EQ(_measureLabel(QString(), font).natural, 0);
    EXPECT_EQ(_measureLabel(QStringLiteral("   "), font).twoLine, 0);
    // Only the first kMaxMeasuredLabelLength characters count, so this label is as wide as one of
    // just that length.
    const auto huge = _measureLabel(QString(100000, QLatin1Char('x')), font);
    EXPECT_NEAR(huge.natural, metrics.horizontalAdvance(QString(kMaxMeasuredLabelLength, QLatin1Char('x'))), 1e-6);
}

TEST(ButtonSetFitter, TwoLineWidthIsTheNarrowestThatWrapsIntoTwoLines) {
    const QFont font = _renderedLabelFont(QApplication::font(), 18, 1.0);
    const QString labels[] = {
        QStringLiteral("Bring the patient to exam room three please"),
        QStringLiteral("X-ray follow-up appointment"),
        QStringLiteral("  Leading and   doubled   blanks "),
        QStringLiteral("Zahnärztliche Untersuchung für Kinder"),
        QStringLiteral("Line one\nline two and three"),
        QStringLiteral("a b c d e f g h i j k l m n o p"),
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.toStdString());
        const auto widths = _measureLabel(label, font);
        EXPECT_LE(widths.twoLine, widths.natural);
        // Half a pixel of slack keeps rounding in the text layout from pushing a word that just
        // fits on to a third line.
        EXPECT_LE(linesAt(label, font, widths.twoLine + 0.5), 2);
        // Narrower (while every word still fits a line): more than two lines.
        double longestWord = 0;
        for (const auto& word : label.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            longestWord = std::max(longestWord, QFontMetricsF(font).horizontalAdvance(word));
        // Where the longest word sets the width, going narrower makes that word overflow and need
        // not add a line, so such labels skip the check.
        if (widths.twoLine - 2 > longestWord) {
            EXPECT_GT(linesAt(label, font, widths.twoLine - 2), 2);
        }
    }
}

TEST(ButtonSetFitter, CachesByLabelsAndScaler) {
    ButtonSetFitter fitter(QApplication::font());
    const QStringList labels{QStringLiteral("Dr. Adams"), QStringLiteral("Front desk")};
    const auto first = fitter.metricsFor(0, labels);
    EXPECT_EQ(fitter.measurements(), 1);
    EXPECT_EQ(first.naturalWidths.size(), 2);
    EXPECT_EQ(fitter.metricsFor(0, QStringList(labels)).naturalWidths, first.naturalWidths);
    EXPECT_EQ(fitter.measurements(), 1) << "same labels, same scaler: reused";
    fitter.metricsFor(1, labels);
    EXPECT_EQ(fitter.measurements(), 2) << "per set index";
    fitter.metricsFor(0, {QStringLiteral("Dr. Adams")});
    EXPECT_EQ(fitter.measurements(), 3) << "labels changed";
    fitter.setScaler(1.5);
    const auto scaled = fitter.metricsFor(0, labels);
    EXPECT_EQ(fitter.measurements(), 4) << "scaler changed";
    EXPECT_GT(scaled.naturalWidths[0], first.naturalWidths[0] * 1.3);

    // Width bounds: the narrowest label at 16 and the widest at 22, ceiling + 19.
    fitter.setScaler(1.0);
    // The expected widths use the same rendered font as the fitter, so they hold with whichever
    // font the platform supplies.
    const QFontMetricsF at16(_renderedLabelFont(QApplication::font(), 16, 1.0));
    const QFontMetricsF at22(_renderedLabelFont(QApplication::font(), 22, 1.0));
    EXPECT_EQ(fitter.floorFor(0, labels), std::ceil(at16.horizontalAdvance(QStringLiteral("Dr. Adams"))) + 19);
    EXPECT_EQ(fitter.preferredFor(0, labels), std::ceil(at22.horizontalAdvance(QStringLiteral("Front desk"))) + 19);
    // Both bounds have been asked for once by now, so asking again must be answered without
    // measuring.
    const int before = fitter.measurements();
    fitter.floorFor(0, labels);
    fitter.preferredFor(0, labels);
    EXPECT_EQ(fitter.measurements(), before);
    EXPECT_EQ(fitter.floorFor(3, {}), 0);
    EXPECT_EQ(fitter.preferredFor(3, {}), 0);

    // Step-down measurements are smaller and kept too.
    const auto smaller = fitter.metricsAt(0, labels, 12);
    // The scaler is back at 1.0, as it was for first, so only the font size makes the difference.
    EXPECT_LT(smaller.naturalWidths[0], first.naturalWidths[0]);
    const int steps = fitter.measurements();
    fitter.metricsAt(0, labels, 12);
    EXPECT_EQ(fitter.measurements(), steps);
}

TEST(ButtonSetFitter, ClassicColumnsAreNeverNarrowerThanTheirNarrowestLabel) {
    ButtonSetFitter fitter(QApplication::font());
    BoardGridInput input;
    input.sets = {
        {{QStringLiteral("Hygienist"), QStringLiteral("Dr. Vanderbilt-Okonkwo")}, {}, 1},
        {{QStringLiteral("X")}, {}, 6},
        {{QStringLiteral("Consultation"), QStringLiteral("Sterilisation")}, {}, 1},
    };
    for (double width : {1600.0, 900.0, 500.0}) {
        SCOPED_TRACE(width);
        const auto geometry = layoutBoardGrid(input, {width, 600}, fitter);
        ASSERT_EQ(geometry.regions.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The 1e-6 absorbs floating-point error from sharing out the width.
            EXPECT_GE(geometry.regions[i].viewport.width() + 1e-6, fitter.floorFor(i, input.sets[i].labels));
        }
    }
    // Too narrow for the floors: each is capped at an equal share.
    const auto narrow = layoutBoardGrid(input, {166, 600}, fitter);
    ASSERT_EQ(narrow.regions.size(), 3);
    // Two gaps leave 166 - 16 = 150, so each of the three columns gets 50, whatever its floor.
    EXPECT_NEAR(narrow.regions[0].viewport.width(), 50, 1e-6);
}

TEST(ButtonSetFitter, AThousandButtonBoardLaysOutWarmWithoutMeasuringAgain) {
    ButtonSetFitter fitter(QApplication::font());
    BoardGridInput input;
    for (int s = 0; s < 10; ++s) {
        BoardSetInput set;
        // Room and wing numbers make all 1000 labels different, so no set can gain from another's
        // text.
        for (int i = 0; i < 100; ++i) set.labels.append(QStringLiteral("Room %1 of wing %2").arg(i).arg(s));
        input.sets.append(set);
    }
    const auto cold = layoutBoardGrid(input, {1400, 800}, fitter);
    const int measured = fitter.measurements();
    EXPECT_EQ(cold.regions.size(), 10);
    const auto warm = layoutBoardGrid(input, {1400, 800}, fitter);
    // The counter covers metricsAt as well as metricsFor, so a smaller font tried in the first
    // pass and not kept would show up here.
    EXPECT_EQ(fitter.measurements(), measured);
    ASSERT_EQ(warm.regions.size(), cold.regions.size());
    // Exact equality can be asked for: the same widths go through the same arithmetic twice.
    for (qsizetype i = 0; i < warm.regions.size(); ++i) {
        EXPECT_EQ(warm.regions[i].viewport, cold.regions[i].viewport);
        EXPECT_EQ(warm.regions[i].subColumns, cold.regions[i].subColumns);
    }
}
