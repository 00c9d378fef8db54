// The channels screen's name dialog: its words for a new channel and a rename, and
// its rule (an empty name, or the same name for a rename, leaves it open).

#include "screens/channels/channel_dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using corvane::screens::ChannelNameDialog;

// Both modes run through the same steps: first the wording, then a refused name that must leave
// the dialog open, then an accepted one.
TEST(ChannelNameDialogTest, WordsAndRuleForANewChannelAndARename) {
    struct Case {
        bool rename;
        const char* dialogKey;
        const char* title;
        const char* confirm;
        const char* initial;
        const char* refused;
    };
    // The last two values are the text the field starts with and the text that must be refused. "
    // Lab " equals the current name once trimmed, so it is no rename.
    for (const Case& c : {Case{false, "new-channel-dialog", "New channel", "Create", "", "  "},
                          Case{true, "rename-channel-dialog", "Rename channel", "Rename", "Lab", " Lab "}}) {
        // Lab is passed in both modes, but only the rename shows it in the field; a new channel
        // starts empty.
        ChannelNameDialog dialog(QStringLiteral("Lab"), c.rename);
        dialog.show();
        EXPECT_EQ(dialog.objectName(), QString::fromLatin1(c.dialogKey));
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.title));
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("Channel name"))) << labels.join(u'|').toStdString();
        auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("channel-name-ok"));
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->text(), QString::fromLatin1(c.confirm));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("channel-name-cancel"));
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        ASSERT_EQ(dialog.field(), dialog.findChild<QLineEdit*>(QStringLiteral("channel-name-field")));
        EXPECT_EQ(dialog.field()->text(), QString::fromLatin1(c.initial));

        dialog.field()->setText(QString::fromLatin1(c.refused));
        confirm->click();
        EXPECT_TRUE(dialog.isVisible()) << c.title;
        // No name is set after a refusal, and the error text stays empty too.
        EXPECT_FALSE(dialog.name());
        EXPECT_TRUE(dialog.errorShown().isEmpty());
        // The same open dialog takes this name, so a refusal does not block a later try. The
        // result comes back trimmed.
        dialog.field()->setText(QStringLiteral(" Lab 2 "));
        confirm->click();
        EXPECT_EQ(dialog.name(), std::optional<QString>(QStringLiteral("Lab 2"))) << c.title;
    }
}
