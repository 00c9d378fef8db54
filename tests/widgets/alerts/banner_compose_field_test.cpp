/*
 * Tests an editable field for a single line of message text that shows a hint while empty and
 * sizes its text with the banner's own fit. The size class, the text and the field's size all feed
 * that fit, so the tests set them and then compare fitNow with the font in use. Typing goes
 * through simulated keys, and signal spies record the changes and the sends.
 */
#include "widgets/alerts/banner_compose_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace corvane::widgets;

namespace {

// The field must have its size and have handled its events before fonts, visibility or the cursor
// are read.
void showFieldAt(QWidget& w, int width, int height) {
    w.resize(width, height);
    w.show();
    QCoreApplication::processEvents();
}

// Reads the font the document really uses, so a fit that was computed but not applied is noticed.
int typedPixels(const BannerComposeField& field) { return field.document()->defaultFont().pixelSize(); }

}  // namespace

TEST(BannerComposeField, HintShowsWhileEmptyAtTheHintSize) {
    BannerComposeField field;
    field.setScreen(ScreenClass::of({1200, 800}), true);
    showFieldAt(field, 900, 140);
    EXPECT_EQ(field.hint()->text(), QStringLiteral("Tap buttons to compose, or type a message"));
    // isVisible is also false while the parent is hidden, so this holds only because the field was
    // shown first.
    EXPECT_TRUE(field.hint()->isVisible());
    EXPECT_EQ(field.hint()->font().pixelSize(), 20);
    EXPECT_EQ(field.hint()->font().weight(), QFont::Bold);
    field.setScreen(ScreenClass::of({550, 800}), true);
    EXPECT_EQ(field.hint()->font().pixelSize(), 14);
    field.setText(QStringLiteral("Room 3"));
    EXPECT_FALSE(field.hint()->isVisible());
}

TEST(BannerComposeField, TypedTextTakesTheBannersFit) {
    BannerComposeField field;
    field.setScreen(ScreenClass::of({1200, 800}), true);
    showFieldAt(field, 900, 140);
    QSignalSpy changes(&field, &BannerComposeField::composeChanged);
    QTest::keyClicks(&field, QStringLiteral("Room 3"));
    // One signal for each key: "Room 3" has six characters.
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(changes.last().at(0).toString(), QStringLiteral("Room 3"));
    EXPECT_EQ(field.fitNow(), (BannerFit{44, 2}));
    EXPECT_EQ(typedPixels(field), 44);
    EXPECT_EQ(field.document()->defaultFont().weight(), QFont::ExtraBold);

    field.setText(QStringLiteral("Please come to room 3, the patient is waiting for you, and bring the chart"));
    EXPECT_LT(field.fitNow().fontSize, 44);
    EXPECT_EQ(typedPixels(field), field.fitNow().fontSize);

    // A height of 450 is in the short class, where the base size is 24 and one line is allowed.
    field.setScreen(ScreenClass::of({1000, 450}), false);
    field.setText(QStringLiteral("Hi"));
    EXPECT_EQ(field.fitNow(), (BannerFit{24, 1}));
}

TEST(BannerComposeField, EnterSendsAndLineBreaksNeverEnter) {
    BannerComposeField field;
    showFieldAt(field, 600, 84);
    QSignalSpy sends(&field, &BannerComposeField::submitted);
    QTest::keyClicks(&field, QStringLiteral("Room"));
    QTest::keyClick(&field, Qt::Key_Return);
    // Return and the keypad's Enter are different keys in Qt, and both must send. Sending leaves
    // the text in place.
    QTest::keyClick(&field, Qt::Key_Enter);
    EXPECT_EQ(sends.count(), 2);
    EXPECT_EQ(field.text(), QStringLiteral("Room"));

    // Each line break turns into one space, and \r\n counts as a single break. The paste lands at
    // the cursor, which is behind "Room" after typing.
    QApplication::clipboard()->setText(QStringLiteral(" 3\nnow\r\nplease"));
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("Room 3 now please"));
    field.setText(QStringLiteral("a\nb"));
    EXPECT_EQ(field.text(), QStringLiteral("a b"));
}

TEST(BannerComposeField, TextIsCentredInTheHeight) {
    BannerComposeField field;
    field.setScreen(ScreenClass::of({1200, 800}), true);
    field.setText(QStringLiteral("Room 3"));  // before the field has its size
    showFieldAt(field, 900, 140);
    const QRect cursor = field.cursorRect();
    const double middle = cursor.center().y();
    // The middle of 140 is 70. The text was set before the resize, so it must be centred again
    // when the size changes.
    EXPECT_NEAR(middle, 70, 8) << cursor.top() << " " << cursor.bottom();
}

// The field holds one line of words: Tab moves the focus on (no Tab trap), Shift+Tab
// back, and neither types into the text.
TEST(BannerComposeField, TabMovesTheFocusOnAndTypesNothing) {
    QWidget host;
    auto* before = new QLineEdit(&host);
    auto* field = new BannerComposeField(&host);
    auto* after = new QLineEdit(&host);
    before->move(0, 0);
    field->setGeometry(0, 30, 400, 80);
    after->move(0, 120);
    QWidget::setTabOrder(before, field);
    QWidget::setTabOrder(field, after);
    host.resize(420, 160);
    host.show();
    QApplication::setActiveWindow(&host);
    // A widget gets the keyboard focus only in an active window, so the focus checks are pointless
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("Room 4"));
    // The key goes to the window and not to the field, so it takes Qt's normal route to the widget
    // with the focus.
    QTest::keyClick(host.windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(host.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Room 4"));
}
