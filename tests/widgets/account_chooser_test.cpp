/*
 * Tests a dialog that offers a list of accounts and answers through a task, with the chosen uid or
 * with no value when it is cancelled or its parent widget is destroyed. The dialog tests start the
 * task, find the dialog below the context widget, and queue a click or a deletion on the event
 * loop. Only then do they wait for the task, because the wait blocks the test and nothing after it
 * could produce the answer.
 */
#include "widgets/account_chooser.h"
#include "support/await_task.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

using corvane::models::AccountChoice;
using corvane::models::Role;
using namespace corvane::widgets;

// The label uses the account's name, or the uid when there is none, and adds the role in brackets
// unless it is unknown.
TEST(AccountChooser, LabelsNameTheAccountAndItsKnownRole) {
    EXPECT_EQ(accountChoiceLabel(AccountChoice("u1", Role::owner, "active", QStringLiteral("Smile Dental"))),
              QStringLiteral("Smile Dental (Owner)"));
    EXPECT_EQ(accountChoiceLabel(AccountChoice("u2", Role::member)), QStringLiteral("u2 (Member)"));
    EXPECT_EQ(accountChoiceLabel(AccountChoice("u3", Role::unknown, "", QStringLiteral("Spa"))), QStringLiteral("Spa"));
}

TEST(AccountChooser, AnswersTheChosenUidOrNothingAndIgnoresEscape) {
    QWidget context;
    const QList<AccountChoice> choices{AccountChoice("u1", Role::admin), AccountChoice("u2", Role::owner)};
    // A choice button's object name ends in the account's uid, which is how the test picks the
    // second account and not the first.
    for (const char* press : {"account-choice-u2", "account-chooser-cancel"}) {
        SCOPED_TRACE(press);
        auto task = showAccountChooser(&context, choices);
        auto* dialog = context.findChild<AccountChooserDialog*>();
        ASSERT_NE(dialog, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The event goes straight to the dialog, so the check does not depend on focus or an
        // active window.
        QCoreApplication::sendEvent(dialog, &escape);
        EXPECT_TRUE(dialog->isVisible()) << "Escape does not dismiss it";
        auto* button = dialog->findChild<CorvButton*>(QString::fromLatin1(press));
        ASSERT_NE(button, nullptr);
        // The click has to wait until awaitTask runs the event loop. With the button as context
        // object, the timer is dropped if the button is gone by then.
        QTimer::singleShot(0, button, [button] {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->faceRect().center().toPoint());
        });
        const auto chosen = corvane::testing::awaitTask(std::move(task));
        if (QLatin1String(press) == QLatin1String("account-choice-u2")) {
            EXPECT_EQ(chosen, QStringLiteral("u2"));
        } else {
            EXPECT_FALSE(chosen.has_value());
        }
        // Runs pending deleteLater calls now, since a dialog left over from this pass could be the
        // one findChild returns in the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(AccountChooser, ListsTheAccountsInOrderInTheThemesStylesAndAnswersNothingWhenItsScreenGoes) {
    using namespace corvane;
    // The context lives on the heap because the test itself deletes it while the chooser is open.
    auto* context = new QWidget;
    new ui::AppThemeScope(context, ui::themeFor(models::ThemePack::classicDim), {});
    QList<AccountChoice> choices;
    for (int i = 0; i < 30; ++i)
        choices.append(
            AccountChoice(QStringLiteral("u%1").arg(i), Role::member, "active", QStringLiteral("Practice %1").arg(i)));
    auto task = showAccountChooser(context, choices);
    auto* dialog = context->findChild<AccountChooserDialog*>();
    ASSERT_NE(dialog, nullptr);
    const auto buttons = dialog->findChildren<CorvButton*>();
    // Thirty accounts and Cancel make 31. Stopping on a wrong count also protects the at(29)
    // below.
    ASSERT_EQ(buttons.size(), 31);
    EXPECT_EQ(buttons.first()->label(), QStringLiteral("Practice 0 (Member)"));
    EXPECT_EQ(buttons.at(29)->objectName(), QStringLiteral("account-choice-u29"));
    EXPECT_EQ(buttons.first()->buttonStyle().top, ui::themeFor(models::ThemePack::classicDim).buttons().accent.top);
    EXPECT_EQ(buttons.last()->label(), QStringLiteral("Cancel"));
    EXPECT_EQ(buttons.last()->buttonStyle().top, ui::themeFor(models::ThemePack::classicDim).buttons().neutral.top);
    EXPECT_EQ(buttons.first()->minHeight(), 56);
    EXPECT_EQ(buttons.first()->fontSize(), 22);
    EXPECT_EQ(buttons.first()->minFontSize(), 12);
    EXPECT_EQ(buttons.first()->width(), 320) << "the content is 320 wide";
    EXPECT_NE(dialog->findChild<QScrollArea*>(), nullptr) << "a long list scrolls";

    // The screen behind it goes: the chooser goes with it and answers nothing.
    QTimer::singleShot(0, context, [context] { delete context; });
    // The deletion runs during this wait, so the task must end without a value and not hang. The
    // dialog and button pointers are dangling afterwards.
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(task)).has_value());
}
