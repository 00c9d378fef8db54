/*
 * Shows the classic and the compact incoming banner at chosen sizes and checks what a user would
 * see and click. A state object decides the text and which buttons are offered, blocked or
 * renamed, while the window width decides how the parts are arranged. Clicks are observed through
 * the acknowledge and dismiss signals of the shared frame class. Very long and odd texts go
 * through the display-text function and must end up fitted or cut, and must still paint.
 */
#include "models/signals/signal_display_text.h"
#include "ui/themed_button.h"
#include "widgets/alerts/classic_incoming_banner.h"
#include "widgets/alerts/compact_incoming_banner.h"
#include "widgets/alerts/countdown_bar.h"
#include "widgets/alerts/fitted_text.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

using namespace corvane::widgets;
using corvane::models::safeDisplayText;

namespace {

// Builds the state of a signal that is no emergency: the last field stays false. The flags before
// it say whether Acknowledge is offered and whether it is blocked.
IncomingBannerState ordinary(const QString& text, bool offer = false, bool blocked = false) {
    return IncomingBannerState{text, offer, blocked, false};
}

// Events are processed after showing, so the layout and the text fitting have settled before a
// test reads them. A second call on the same banner acts as a window resize.
template <typename Banner>
void showAt(Banner& banner, int width, int height) {
    banner.resize(width, height);
    banner.show();
    QCoreApplication::processEvents();
}

// Each chunk has 11 code units: two direction marks, a control character, a high surrogate with no
// partner, and a word with a space to break at. The loop stops after 9091 chunks, at 100001 units.
QString hostileText() {
    QString text;
    const QString chunk = QStringLiteral("\u202E\x01\u200F") + QChar(char16_t(0xDBFF)) + QStringLiteral("Zimmer ");
    while (text.size() < 100000) text += chunk;
    return text;
}

}  // namespace

TEST(ClassicIncomingBanner, ShowsTheHeaderTextNoteAndAcknowledgeWhenOffered) {
    ClassicIncomingBanner banner;
    banner.setState(ordinary(QStringLiteral("Room 3 please"), true));
    showAt(banner, 1280, 140);
    EXPECT_EQ(banner.header()->text(), QStringLiteral("INCOMING SIGNAL"));
    EXPECT_EQ(banner.header()->font().pixelSize(), 13);
    EXPECT_TRUE(banner.header()->font().bold());
    EXPECT_EQ(banner.note()->text(), QStringLiteral("Dismissing does not reply or acknowledge"));
    EXPECT_EQ(banner.note()->font().pixelSize(), 12);
    EXPECT_EQ(banner.body()->text(), QStringLiteral("Room 3 please"));
    EXPECT_EQ(banner.body()->pixelSize(), 40) << "a short text keeps the full size";
    EXPECT_EQ(banner.body()->textStyle().weight, QFont::ExtraBold);
    EXPECT_DOUBLE_EQ(banner.body()->textStyle().lineHeight, 1.15);
    ASSERT_TRUE(banner.acknowledgeButton()->isVisible());
    EXPECT_EQ(banner.acknowledgeButton()->size(), QSize(220, 56));
    EXPECT_EQ(banner.acknowledgeButton()->text(), QStringLiteral("Acknowledge"));
    EXPECT_TRUE(banner.acknowledgeButton()->isEnabled());
    EXPECT_TRUE(banner.geometry().contains(banner.acknowledgeButton()->geometry()));

    QSignalSpy acks(&banner, &BannerFrame::acknowledgeRequested);
    banner.acknowledgeButton()->click();
    EXPECT_EQ(acks.count(), 1);

    // Blocking keeps the button in place but disables it, whereas withdrawing the offer, as in the
    // next state, hides it and leaves the note visible.
    banner.setState(ordinary(QStringLiteral("Room 3 please"), true, true));
    EXPECT_FALSE(banner.acknowledgeButton()->isEnabled()) << "blocked while the acknowledgement is on its way";
    banner.setState(ordinary(QStringLiteral("Room 3 please"), false));
    EXPECT_FALSE(banner.acknowledgeButton()->isVisible()) << "quick replies answer instead";
    EXPECT_TRUE(banner.note()->isVisible());
}

TEST(ClassicIncomingBanner, CountdownBarEmptiesFromTheRight) {
    ClassicIncomingBanner banner;
    banner.setState(ordinary(QStringLiteral("x")));
    showAt(banner, 1000, 140);
    CountdownBar* bar = banner.countdownBar();
    // The bar covers the bottom 5 pixels of the 140 high banner, so it starts at y 135.
    EXPECT_EQ(bar->geometry(), QRect(0, 135, 1000, 5));
    EXPECT_EQ(bar->fillColor(), QColor::fromRgba(BannerFrame::kCountdownGold));
    EXPECT_DOUBLE_EQ(bar->filledWidth(), 1000) << "starts full";
    // Progress is the share of time used up, so 0.3 leaves 1000 × 0.7 = 700 pixels filled.
    banner.setProgress(0.3);
    EXPECT_DOUBLE_EQ(bar->filledWidth(), 700);
    banner.setProgress(1.0);
    EXPECT_DOUBLE_EQ(bar->filledWidth(), 0);

    QImage image(banner.size(), QImage::Format_ARGB32);
    banner.setProgress(0.5);
    banner.render(&image);
    // At half progress the gold ends at x 500. Row 137 is inside the bar, so x 100 must still be
    // gold and x 900 must not; that proves the fill stays anchored at the left.
    EXPECT_EQ(image.pixelColor(100, 137), QColor::fromRgba(BannerFrame::kCountdownGold));
    EXPECT_NE(image.pixelColor(900, 137), QColor::fromRgba(BannerFrame::kCountdownGold));
}

TEST(ClassicIncomingBanner, LongTextShrinksToThreeLinesAndIsCutAtTheSmallestSize) {
    ClassicIncomingBanner banner;
    showAt(banner, 1280, 140);
    banner.setState(ordinary(QStringLiteral(
        "Please come to room 3, the patient in the waiting area is asking for the doctor on duty right now")));
    // The text is set after the banner is shown, so this also checks that a new state refits the
    // text without a resize.
    const int medium = banner.body()->pixelSize();
    EXPECT_LT(medium, 40);
    EXPECT_GE(medium, 18);
    EXPECT_LE(banner.body()->linesShown().size(), 3);

    banner.setState(ordinary(safeDisplayText(hostileText())));
    EXPECT_EQ(banner.body()->pixelSize(), 18);
    // The list must be known to hold something before last() is called on it, which is why the
    // next check is an assertion that stops the test.
    const QStringList lines = banner.body()->linesShown();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), 3);
    EXPECT_TRUE(lines.last().contains(QChar(0x2026))) << "cut, not overflowing";
    QImage image(banner.size(), QImage::Format_ARGB32);
    banner.render(&image);  // draws without hanging
}

TEST(ClassicIncomingBanner, InANarrowWindowTheNoteWrapsAndThePageKeepsItsWords) {
    ClassicIncomingBanner banner;
    banner.setState(ordinary(QStringLiteral("Doctor to room 3, please")));
    showAt(banner, 1280, 140);
    // The height for the label's own width equals one font line only while the note does not wrap.
    EXPECT_EQ(banner.note()->heightForWidth(banner.note()->width()), banner.note()->fontMetrics().height())
        << "one line where there is room";

    // The same banner is narrowed while visible. In whole numbers the note may take at most 129
    // pixels and the body must keep more than 194, so the message wins the space.
    showAt(banner, 388, 140);
    ASSERT_TRUE(banner.note()->isVisible());
    EXPECT_LE(banner.note()->width(), 388 / 3);
    EXPECT_GT(banner.body()->width(), 388 / 2);
    // An ellipsis in a line would mean that words were cut, so none may appear even at this width.
    for (const QString& line : banner.body()->linesShown())
        EXPECT_FALSE(line.contains(QChar(0x2026))) << line.toStdString();
    EXPECT_TRUE(banner.geometry().contains(banner.note()->geometry()));
}

// 560 is the first width that gets the wide row; the narrow test uses 559 to pin the other side of
// the limit.
TEST(CompactIncomingBanner, WideRowFrom560) {
    CompactIncomingBanner banner;
    banner.setState(ordinary(QStringLiteral("Room 3"), true));
    showAt(banner, 560, 70);
    EXPECT_EQ(banner.objectName(), QStringLiteral("incoming-banner-compact"));
    EXPECT_TRUE(banner.showsWideRow());
    EXPECT_EQ(banner.closeButton()->toolTip(), QStringLiteral("Dismiss without acknowledging"));
    // The button's right edge must be within 10 pixels of the banner's 560.
    EXPECT_GE(banner.closeButton()->x() + banner.closeButton()->width(), 550) << "top right corner";
    EXPECT_LE(banner.closeButton()->y(), 4);
    EXPECT_TRUE(banner.wideAcknowledgeButton()->isVisible());
    EXPECT_EQ(banner.wideAcknowledgeButton()->size(), QSize(150, 40));
    EXPECT_EQ(banner.wideLastButton()->text(), QStringLiteral("Dismiss"));
    EXPECT_EQ(banner.wideLastButton()->width(), 150);
    EXPECT_EQ(banner.body()->textStyle().maxPixels, 21);
    EXPECT_EQ(banner.body()->textStyle().minPixels, 13);
    EXPECT_EQ(banner.countdownBar()->geometry(), QRect(0, 66, 560, 4));

    QSignalSpy acks(&banner, &BannerFrame::acknowledgeRequested);
    QSignalSpy dismissals(&banner, &BannerFrame::dismissRequested);
    banner.wideLastButton()->click();
    banner.closeButton()->click();
    banner.wideAcknowledgeButton()->click();
    // The last button and the close button both dismiss, which makes two, and neither may count as
    // an acknowledgement. The spies keep counting through the rest of the test.
    EXPECT_EQ(dismissals.count(), 2);
    EXPECT_EQ(acks.count(), 1);

    // An emergency's last button acknowledges; no second Acknowledge.
    banner.setState(IncomingBannerState{QStringLiteral("Fire"), true, false, true});
    EXPECT_FALSE(banner.wideAcknowledgeButton()->isVisible());
    EXPECT_EQ(banner.wideLastButton()->text(), QStringLiteral("Acknowledge"));
    // The same button that dismissed an ordinary signal now acknowledges, so the count goes from 1
    // to 2. Its action has to change together with its label.
    banner.wideLastButton()->click();
    EXPECT_EQ(acks.count(), 2);
    // Blocked is the third field, and for an emergency it disables the last button, because that
    // one now acknowledges.
    banner.setState(IncomingBannerState{QStringLiteral("Fire"), true, true, true});
    EXPECT_FALSE(banner.wideLastButton()->isEnabled());
}

TEST(CompactIncomingBanner, NarrowRowBelow560) {
    CompactIncomingBanner banner;
    banner.setState(ordinary(QStringLiteral("Room 3")));
    showAt(banner, 559, 84);
    EXPECT_FALSE(banner.showsWideRow());
    EXPECT_EQ(banner.body()->objectName(), QStringLiteral("incoming-compact-body"));
    EXPECT_EQ(banner.body()->textStyle().maxPixels, 19);
    EXPECT_EQ(banner.body()->textStyle().minPixels, 12);
    EXPECT_EQ(banner.narrowButton()->size(), QSize(128, 36));
    EXPECT_EQ(banner.narrowButton()->text(), QStringLiteral("Dismiss"));
    QSignalSpy dismissals(&banner, &BannerFrame::dismissRequested);
    banner.narrowButton()->click();
    EXPECT_EQ(dismissals.count(), 1);

    // The narrow row has a single action button, so an offered acknowledgement takes the place of
    // Dismiss on it, and blocking then disables it.
    banner.setState(ordinary(QStringLiteral("On My Way"), true, true));
    EXPECT_EQ(banner.narrowButton()->text(), QStringLiteral("Acknowledge"));
    EXPECT_FALSE(banner.narrowButton()->isEnabled());

    // Only the size changes here, with no new state, so the switch of rows has to come from the
    // resize itself.
    banner.resize(800, 84);
    QCoreApplication::processEvents();
    EXPECT_TRUE(banner.showsWideRow()) << "follows the width";
}

TEST(ClassicIncomingBanner, StackedMarksAndSymbolsDrawWithoutHanging) {
    ClassicIncomingBanner banner;
    showAt(banner, 1280, 140);
    QString marks = QStringLiteral("e");
    // The remainder keeps the code between 0x0300 and 0x036F, the combining marks, so 100000 of
    // them stack on the one letter e.
    for (int i = 0; i < 100000; ++i) marks += QChar(char16_t(0x0300 + i % 0x70));
    QString symbols;
    // This symbol lies outside the basic plane and takes two code units, so 50000 of them also
    // make 100000 units.
    for (int i = 0; i < 50000; ++i) symbols += QString::fromUcs4(U"\U0001F6A8");
    // The third text is one right-to-left letter repeated with no space, so there is no word
    // boundary to wrap at.
    for (const QString& text : {marks, symbols, QString(100000, QChar(0x05D0))}) {
        banner.setState(ordinary(safeDisplayText(text)));
        EXPECT_GE(banner.body()->pixelSize(), 18);
        EXPECT_LE(banner.body()->linesShown().size(), 3);
        QImage image(banner.size(), QImage::Format_ARGB32);
        // Nothing is compared afterwards; the test is that painting returns.
        banner.render(&image);
    }
}

TEST(CompactIncomingBanner, HostileTextIsFittedAndCut) {
    CompactIncomingBanner banner;
    banner.setState(ordinary(safeDisplayText(hostileText())));
    // The first size shows the wide row and the second the narrow one, so both sets of size limits
    // are exercised on one banner.
    for (const QSize size : {QSize(1280, 70), QSize(360, 40)}) {
        showAt(banner, size.width(), size.height());
        FittedText* body = banner.body();
        // Compared with the style's own minimum because it differs by row: 13 pixels in the wide
        // one and 12 in the narrow one.
        EXPECT_EQ(body->pixelSize(), body->textStyle().minPixels);
        const QStringList lines = body->linesShown();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), 2);
        EXPECT_TRUE(lines.last().contains(QChar(0x2026)));
        QImage image(banner.size(), QImage::Format_ARGB32);
        banner.render(&image);
    }
}
