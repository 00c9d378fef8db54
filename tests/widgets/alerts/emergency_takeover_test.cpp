/*
 * Drives the full-window emergency page as a real shown widget and reads back its fonts, geometry,
 * signals and painted pixels. Each test builds its own page, shows it at a chosen size and only
 * then measures, because positions and fitted text sizes depend on the layout having run. The text
 * tests pass their input through the model's display functions first, so they cover that step and
 * the fitting together.
 */
#include "widgets/alerts/emergency_takeover.h"
#include "models/signals/signal_display_text.h"
#include "ui/themed_button.h"
#include "widgets/alerts/fitted_text.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>

using namespace corvane::widgets;

namespace {

// The events are processed before returning so that the resize and the layout have taken effect
// when a test reads geometry. Calling it again on a shown page resizes it.
void showTakeoverAt(QWidget& w, int width, int height) {
    w.resize(width, height);
    w.show();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(EmergencyTakeover, HeaderTextAndButton) {
    EmergencyTakeover takeover;
    takeover.setText(QStringLiteral("Fire in room 2"));
    showTakeoverAt(takeover, 1280, 800);
    EXPECT_EQ(takeover.header()->text(), QStringLiteral("EMERGENCY"));
    const QFont header = takeover.header()->font();
    EXPECT_EQ(header.pixelSize(), 26);
    EXPECT_EQ(header.weight(), QFont::Black);
    EXPECT_NEAR(header.letterSpacing(), 4, 0.01);
    EXPECT_EQ(takeover.body()->text(), QStringLiteral("Fire in room 2"));
    EXPECT_EQ(takeover.body()->pixelSize(), 72);
    EXPECT_EQ(takeover.body()->textStyle().maxLines, 4);
    EXPECT_DOUBLE_EQ(takeover.body()->textStyle().lineHeight, 1.1);
    EXPECT_EQ(takeover.acknowledgeButton()->size(), QSize(320, 72));
    EXPECT_EQ(takeover.acknowledgeButton()->text(), QStringLiteral("Acknowledge"));

    // Everything inside the margin of 28; the button at the bottom, centred.
    const QRect inner = takeover.rect().adjusted(28, 28, -28, -28);
    // At 1280 by 800 the inner rectangle spans x 28 to 1251 and y 28 to 771, both ends included,
    // since QRect counts its last pixel.
    for (QWidget* w : {static_cast<QWidget*>(takeover.header()), static_cast<QWidget*>(takeover.body()),
                       static_cast<QWidget*>(takeover.acknowledgeButton())})
        EXPECT_TRUE(inner.contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_EQ(takeover.acknowledgeButton()->geometry().bottom(), inner.bottom());
    // A button 320 wide starts at 480 and ends at 799; the integer centre is 639, hence the
    // tolerance of 1.
    EXPECT_NEAR(takeover.acknowledgeButton()->geometry().center().x(), 640, 1);
    EXPECT_GT(takeover.body()->geometry().top(), takeover.header()->geometry().bottom());
    EXPECT_LT(takeover.body()->geometry().bottom(), takeover.acknowledgeButton()->geometry().top());

    QSignalSpy acks(&takeover, &EmergencyTakeover::acknowledgeRequested);
    takeover.acknowledgeButton()->click();
    EXPECT_EQ(acks.count(), 1);
    takeover.setAckBlocked(true);
    EXPECT_FALSE(takeover.acknowledgeButton()->isEnabled());
    takeover.setAckBlocked(false);
    EXPECT_TRUE(takeover.acknowledgeButton()->isEnabled());
}

TEST(EmergencyTakeover, RedGradientTopToBottom) {
    EmergencyTakeover takeover;
    showTakeoverAt(takeover, 400, 600);
    QImage image(takeover.size(), QImage::Format_ARGB32);
    takeover.render(&image);
    EXPECT_EQ(image.pixelColor(2, 0), QColor::fromRgba(EmergencyTakeover::kTop));
    // Row 599 is the last of 600, and column 2 lies in the margin, so no child widget covers the
    // sampled pixels.
    EXPECT_EQ(image.pixelColor(2, 599), QColor::fromRgba(EmergencyTakeover::kBottom));
}

TEST(EmergencyTakeover, EmptyPageSaysEmergencyTwiceAndLongTextShrinks) {
    EmergencyTakeover takeover;
    showTakeoverAt(takeover, 1280, 800);
    takeover.setText(corvane::models::emergencyTakeoverText({}));
    EXPECT_EQ(takeover.header()->text(), QStringLiteral("EMERGENCY"));
    EXPECT_EQ(takeover.body()->linesShown(), QStringList{QStringLiteral("EMERGENCY")});

    // Each chunk is 8 code units with a direction override, a control character and an unpaired
    // low surrogate, so 12500 chunks reach the limit.
    QString hostile;
    while (hostile.size() < 100000) hostile += QStringLiteral("\u202EFire\x02 ") + QChar(char16_t(0xDC00));
    takeover.setText(corvane::models::safeDisplayText(hostile));
    EXPECT_EQ(takeover.body()->pixelSize(), 28);
    EXPECT_LE(takeover.body()->linesShown().size(), 4);
    EXPECT_TRUE(takeover.body()->linesShown().last().contains(QChar(0x2026)));

    takeover.setText(
        QStringLiteral("Fire in the east wing, leave by the north stairs and meet in the car park; "
                       "do not use the lifts, close every door behind you and wait for the warden"));
    // A text of middling length must land strictly between the limits, which shows that sizes in
    // between are tried.
    EXPECT_LT(takeover.body()->pixelSize(), 72);
    EXPECT_GT(takeover.body()->pixelSize(), 28);

    // A narrow window still fits something.
    showTakeoverAt(takeover, 360, 640);
    EXPECT_GE(takeover.body()->pixelSize(), 28);
    EXPECT_FALSE(takeover.body()->linesShown().isEmpty());
}
