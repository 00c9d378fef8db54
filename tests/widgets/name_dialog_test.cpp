// The name dialog both screens use, in both looks, driven as a user drives it: what is
// typed is trimmed and put to the rule, a refusal with words shows until the text
// changes, a refusal without words keeps the dialog open, and Cancel answers nothing.

#include "widgets/name_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using corvane::widgets::NameDialog;
using corvane::widgets::NameDialogLook;

namespace {

// Gives every part its own object name, so the tests find the widgets as a screen would name them.
// An empty `rule` is allowed and stands for a dialog that has none to ask.
NameDialog::Spec nameDialogSpec(NameDialogLook look, NameDialog::Rule rule, bool capitalize = false) {
    NameDialog::Spec spec;
    spec.texts = {.dialogKey = QStringLiteral("test-name-dialog"),
                  .title = QStringLiteral("New thing"),
                  .label = QStringLiteral("Thing name"),
                  .confirm = QStringLiteral("Make"),
                  .fieldKey = QStringLiteral("test-name-field"),
                  .cancelKey = QStringLiteral("test-name-cancel"),
                  .confirmKey = QStringLiteral("test-name-ok"),
                  .errorKey = QStringLiteral("test-name-error")};
    spec.look = look;
    spec.initial = QStringLiteral("Thing 1");
    spec.rule = std::move(rule);
    spec.capitalizeWords = capitalize;
    return spec;
}

// Sends a real mouse click to the middle of the button, so the dialog's own wiring is tested. A
// missing key fails here, but only this helper returns; the test goes on.
void nameDialogClick(NameDialog& dialog, const char* key) {
    auto* button = dialog.findChild<QWidget*>(QString::fromLatin1(key));
    ASSERT_TRUE(button) << key;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Needs the whole text of one label to match; a label that merely contains the words doesn't
// count.
bool nameDialogShowsText(const NameDialog& dialog, const QString& text) {
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == text) return true;
    return false;
}

const NameDialogLook kNameDialogLooks[] = {NameDialogLook::plain, NameDialogLook::setup};

}  // namespace

TEST(NameDialogTest, ShowsTheScreensWordsAndStartsWithTheGivenName) {
    for (const NameDialogLook look : kNameDialogLooks) {
        NameDialog dialog(nameDialogSpec(look, {}));
        dialog.show();
        EXPECT_EQ(dialog.objectName(), QStringLiteral("test-name-dialog"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New thing"));
        EXPECT_TRUE(nameDialogShowsText(dialog, QStringLiteral("New thing")));
        EXPECT_TRUE(nameDialogShowsText(dialog, QStringLiteral("Thing name")));
        // The accessor and the named child must be one and the same widget, since the tests below
        // type into field().
        EXPECT_EQ(dialog.field(), dialog.findChild<QLineEdit*>(QStringLiteral("test-name-field")));
        EXPECT_EQ(dialog.field()->text(), QStringLiteral("Thing 1"));
        EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("test-name-cancel")));
        EXPECT_TRUE(dialog.findChild<QWidget*>(QStringLiteral("test-name-ok")));
        EXPECT_TRUE(dialog.errorShown().isEmpty());
    }
}

TEST(NameDialogTest, TheRuleDecidesOnTheTrimmedName) {
    for (const NameDialogLook look : kNameDialogLooks) {
        // Declared before the dialog because the rule holds a reference to it and must not outlive
        // it.
        QStringList asked;
        // The rule has three answers: words refuse and are shown, an empty string refuses
        // silently, and nullopt accepts the name.
        NameDialog dialog(nameDialogSpec(look, [&asked](const QString& name) -> std::optional<QString> {
            asked << name;
            if (name == u"Taken") return QStringLiteral("That name is taken");
            if (name.isEmpty()) return QString();
            return std::nullopt;
        }));
        dialog.show();
        dialog.field()->clear();
        // The blanks are typed on purpose: "  Taken " must reach the rule as "Taken", or the
        // comparison there would miss it.
        QTest::keyClicks(dialog.field(), QStringLiteral("  Taken "));
        QTest::keyClick(dialog.field(), Qt::Key_Return);
        EXPECT_EQ(dialog.errorShown(), QStringLiteral("That name is taken"));
        EXPECT_TRUE(dialog.isVisible());
        // One deleted character is enough to clear the words, and it doesn't put the name to the
        // rule again: `asked` below has no entry for it.
        QTest::keyClick(dialog.field(), Qt::Key_Backspace);
        EXPECT_TRUE(dialog.errorShown().isEmpty()) << "a change of the text clears the refusal";

        // Three blanks trim to an empty name, which takes the rule's silent refusal.
        dialog.field()->setText(QStringLiteral("   "));
        nameDialogClick(dialog, "test-name-ok");
        EXPECT_TRUE(dialog.isVisible()) << "a refusal without words keeps the dialog open";
        EXPECT_TRUE(dialog.errorShown().isEmpty());
        EXPECT_FALSE(dialog.name());

        dialog.field()->setText(QStringLiteral(" Lab "));
        nameDialogClick(dialog, "test-name-ok");
        EXPECT_EQ(dialog.name(), std::optional<QString>(QStringLiteral("Lab")));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // One entry for each confirm, in order and already trimmed: Return with "Taken", the
        // button with "", the button with "Lab". Typing alone asks nothing.
        EXPECT_EQ(asked, QStringList({"Taken", "", "Lab"}));
    }
}

TEST(NameDialogTest, CancelAnswersNothing) {
    for (const NameDialogLook look : kNameDialogLooks) {
        NameDialog dialog(nameDialogSpec(look, {}));
        dialog.show();
        // The field still holds the given "Thing 1", yet name() must stay empty: a name counts
        // only once it has been confirmed.
        nameDialogClick(dialog, "test-name-cancel");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.name());
    }
}

TEST(NameDialogTest, WordsStartWithACapitalOnlyWhereTheScreenAsks) {
    for (const bool capitalize : {true, false}) {
        NameDialog dialog(nameDialogSpec(NameDialogLook::plain, {}, capitalize));
        dialog.show();
        dialog.field()->clear();
        QTest::keyClicks(dialog.field(), QStringLiteral("front desk"));
        EXPECT_EQ(dialog.field()->text(), capitalize ? QStringLiteral("Front Desk") : QStringLiteral("front desk"));
        // "front desk" has 10 characters in either spelling, so the cursor must sit right behind
        // the last letter. Capitalizing while typing must not throw it elsewhere, or the next
        // letters would land in the wrong place.
        EXPECT_EQ(dialog.field()->cursorPosition(), 10);
    }
}
