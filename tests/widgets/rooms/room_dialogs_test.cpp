/*
 * Drives two room dialogs from opening to answer: each pass starts a dialog as a task, finds the
 * widget under a bare context, acts on it with key presses or clicks, and then awaits the task for
 * the result. The passes of a test share one context, so each one ends by flushing deferred
 * deletions before the next lookup.
 */
#include "widgets/rooms/choose_taken_dialog.h"
#include "widgets/rooms/patient_label_dialog.h"

#include "support/await_task.h"
#include "ui/theme/app_theme_scope.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::widgets;

TEST(PatientLabelDialog, SavesTheTrimmedTextAtMostEightLongAndCancelAnswersNothing) {
    QWidget context;
    new ui::AppThemeScope(&context, ui::themeFor(models::ThemePack::classicDim), {});
    struct Case {
        const char* how;
        const char* typed;
        std::optional<QString> answer;
    };
    // An empty string and no value are different answers: saving an empty field gives "", while
    // cancelling gives nullopt although XY was typed. "Blue coat and hat" has 17 characters and
    // comes back as its first eight.
    const Case cases[] = {
        {"save", " JD ", QStringLiteral("JD")},
        {"enter", "Blue coat and hat", QStringLiteral("Blue coa")},
        {"save", "", QStringLiteral("")},  // an empty name clears it
        {"cancel", "XY", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto task = askPatientLabel(&context, QStringLiteral("Rename patient #3"), QStringLiteral("AB"));
        auto* dialog = context.findChild<PatientLabelDialog*>();
        ASSERT_NE(dialog, nullptr);
        QLineEdit* field = dialog->findChild<QLineEdit*>(QStringLiteral("card-label-field"));
        ASSERT_EQ(field, dialog->field());
        EXPECT_EQ(field->text(), QStringLiteral("AB")) << "filled with the current name";
        EXPECT_EQ(field->width(), 320);
        // Drops the prefilled AB so the answer depends on the typed text alone, above all in the
        // case that types nothing.
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        const QString how = QString::fromLatin1(c.how);
        if (how == u"enter")
            QTest::keyClick(field, Qt::Key_Return);
        else
            dialog
                ->findChild<QPushButton*>(how == u"save" ? QStringLiteral("card-label-save")
                                                         : QStringLiteral("card-label-cancel"))
                ->click();
        EXPECT_EQ(corvane::testing::awaitTask(std::move(task)), c.answer);
        // Deletions asked for with deleteLater wait in the event queue. Sending them now keeps
        // findChild in the next pass from meeting a dialog that has already answered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(ChooseTakenDialog, OffersEachTakenPatientAndNobody) {
    QWidget context;
    new ui::AppThemeScope(&context, ui::themeFor(models::ThemePack::classicDim), {});
    const QList<TakenChoice> choices{{4, QStringLiteral("JD (#4)")}, {7, QStringLiteral("Patient #7")}};
    for (const char* key : {"choose-taken-p7", "choose-taken-nobody"}) {
        auto task = chooseTaken(&context, QStringLiteral("Exam 2"), choices);
        auto* dialog = context.findChild<ChooseTakenDialog*>(QStringLiteral("choose-taken-dialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Who did you bring to Exam 2?"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("choose-taken-p4"))->text(),
                  QStringLiteral("JD (#4)"));
        dialog->findChild<QPushButton*>(QString::fromLatin1(key))->click();
        const std::optional<int> chosen = corvane::testing::awaitTask(std::move(task));
        // The answer is the position in choices, not the patient number: patient 7 stands second,
        // so its button answers 1.
        EXPECT_EQ(chosen, QString::fromLatin1(key) == u"choose-taken-p7" ? std::optional<int>(1) : std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
