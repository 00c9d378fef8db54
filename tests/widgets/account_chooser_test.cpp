#include "widgets/account_chooser.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

using corvane::models::AccountChoice;
using corvane::models::Role;
using namespace corvane::widgets;

TEST(AccountChooser, LabelsNameTheAccountAndItsKnownRole) {
    EXPECT_EQ(accountChoiceLabel(AccountChoice("u1", Role::owner, "active", QStringLiteral("Smile Dental"))),
              QStringLiteral("Smile Dental (Owner)"));
    EXPECT_EQ(accountChoiceLabel(AccountChoice("u2", Role::member)), QStringLiteral("u2 (Member)"));
    EXPECT_EQ(accountChoiceLabel(AccountChoice("u3", Role::unknown, "", QStringLiteral("Spa"))), QStringLiteral("Spa"));
}

TEST(AccountChooser, AnswersTheChosenUidOrNothingAndIgnoresEscape) {
    QWidget context;
    const QList<AccountChoice> choices{AccountChoice("u1", Role::admin), AccountChoice("u2", Role::owner)};
    for (const char* press : {"account-choice-u2", "account-chooser-cancel"}) {
        SCOPED_TRACE(press);
        auto task = showAccountChooser(&context, choices);
        auto* dialog = context.findChild<AccountChooserDialog*>();
        ASSERT_NE(dialog, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &escape);
        EXPECT_TRUE(dialog->isVisible()) << "Escape does not dismiss it";
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(press));
        ASSERT_NE(button, nullptr);
        QTimer::singleShot(0, button, &QPushButton::click);
        const auto chosen = QCoro::waitFor(std::move(task));
        if (QLatin1String(press) == QLatin1String("account-choice-u2")) {
            EXPECT_EQ(chosen, QStringLiteral("u2"));
        } else {
            EXPECT_FALSE(chosen.has_value());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
