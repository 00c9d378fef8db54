// The describe-office panel with a fake assistant: what it sends, the busy
// state, problem lines, the starter a draft makes, and a host that went away.

#include "widgets/setup/describe_office_panel.h"
#include "support/await_task.h"
#include "widgets/setup/first_run_dialog.h"

#include <QAction>
#include <QCoroSignal>
#include <QCoroTask>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane::testing {

namespace {

using models::StarterKind;
using services::AssistResult;
using services::SetupDraft;
using widgets::DescribeOfficePanel;

// One call as the drafter received it. The fields stand in the order of the callable's arguments,
// because the fake fills them by position.
struct Sent {
    QString text;
    std::optional<services::SetupExample> example;
    std::optional<QString> kind;
    QStringList kinds;
};

// Answers when released, so the busy state can be seen.
struct FakeDrafter {
    // Filled before any waiting, so its size counts requests even while one is still unanswered.
    QList<Sent> sent;
    // If set before a call, that call answers without waiting. If empty, the call waits on the
    // gate until release fills it.
    std::optional<AssistResult<SetupDraft>> reply;
    QAction gate;  // its signal has no private tag, unlike QObject's own

    // The callable holds a plain pointer to this object, so the fake has to outlive the panels and
    // tasks that use it. The tests therefore declare it before the panel.
    widgets::DescribeDraft fn() {
        return [this](QString text, std::optional<services::SetupExample> example, std::optional<QString> kind,
                      QStringList kinds) {
            return ask(this, {text, example, kind, kinds});
        };
    }
    // Static and taking its arguments by value, so the coroutine frame owns copies of them across
    // the wait. A coroutine lambda would leave its captures in the closure object, which may be
    // gone by the time it resumes.
    static QCoro::Task<AssistResult<SetupDraft>> ask(FakeDrafter* self, Sent sent) {
        self->sent << sent;
        if (!self->reply) co_await qCoro(&self->gate, &QAction::triggered);
        // Copied rather than moved, so the stored reply stays whole for a later call.
        const AssistResult<SetupDraft> out = *self->reply;
        co_return out;
    }
    void release(AssistResult<SetupDraft> result) {
        // The reply must be in place before the trigger, because the waiting coroutine reads it
        // without a further check once it resumes.
        reply = std::move(result);
        gate.trigger();
    }
};

SetupDraft draftOf(const QString& kind, QStringList who, QStringList what, QStringList where) {
    return SetupDraft{kind, std::move(who), std::move(what), std::move(where)};
}

TEST(DescribeOfficeDraft, TheStarterFollowsTheDraftsKindThenThePanelsThenDental) {
    struct Row {
        const char* name;
        QString draftKind;
        std::optional<StarterKind> panelKind;
        StarterKind want;
    };
    // "bakery" names no starter, so the panel's veterinaryClinic is used, and with no panel kind
    // the result is dentalOffice. "MedSpa" differs from "medSpa" in one capital and already counts
    // as unknown.
    const Row rows[] = {
        {"named", QStringLiteral("medSpa"), StarterKind::dentalOffice, StarterKind::medSpa},
        {"unknown with panel kind", QStringLiteral("bakery"), StarterKind::veterinaryClinic,
         StarterKind::veterinaryClinic},
        {"unknown without", QStringLiteral("bakery"), std::nullopt, StarterKind::dentalOffice},
        {"case differs", QStringLiteral("MedSpa"), std::nullopt, StarterKind::dentalOffice},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto set = widgets::DescribeOfficePanel::starterOf(
            draftOf(row.draftKind, {QStringLiteral("Dr. Kim")}, {}, {}), row.panelKind);
        EXPECT_EQ(set.kind(), row.want);
        EXPECT_EQ(set.who(), QStringList{QStringLiteral("Dr. Kim")});
        // Empty drafted columns keep the base set's own.
        EXPECT_EQ(set.where(), models::starterSetFor(row.want).where());
    }
    // Three drafted names shrink to one: "front desk" repeats the first entry apart from case, so
    // the earlier spelling stays, and the entry holding just a space is dropped.
    const auto repeats = widgets::DescribeOfficePanel::starterOf(
        draftOf(QString(), {QStringLiteral("Front desk"), QStringLiteral("front desk"), QStringLiteral(" ")}, {}, {}),
        std::nullopt);
    EXPECT_EQ(repeats.who(), QStringList{QStringLiteral("Front desk")});
}

TEST(DescribeOfficePanelView, SendsTheKindAndExampleOnlyWhenGivenAndShowsBusyThenTheDraft) {
    FakeDrafter fake;
    std::optional<models::StarterSet> delivered;
    widgets::DescribeOfficePanel panel(
        fake.fn(), [&](models::StarterSet set) { delivered = set; }, StarterKind::dentalOffice, true);
    panel.show();
    panel.field()->setPlainText(QStringLiteral("Three ops and a lab."));
    // The coroutine runs until the fake's wait and then hands back an open task, so the busy state
    // can be checked here without turning the event loop.
    auto task = panel.build();
    EXPECT_TRUE(panel.busy());
    EXPECT_FALSE(panel.field()->isEnabled());
    corvane::testing::awaitTask(panel.build());  // a second press does nothing
    // Still one request after two builds. The check is fatal because the next lines index the
    // first entry.
    ASSERT_EQ(fake.sent.size(), 1);
    EXPECT_EQ(fake.sent[0].kind, std::optional<QString>(QStringLiteral("dentalOffice")));
    ASSERT_TRUE(fake.sent[0].example.has_value());
    EXPECT_EQ(fake.sent[0].example->who, models::starterSetFor(StarterKind::dentalOffice).who());
    // This count has to change along with the list of kinds the panel sends.
    EXPECT_EQ(fake.sent[0].kinds.size(), 11);
    // The first task can't finish until this release, so it has to come before the await below.
    fake.release(
        AssistResult<SetupDraft>::ok(draftOf(QStringLiteral("dentalOffice"), {QStringLiteral("Dr. Kim")}, {}, {})));
    corvane::testing::awaitTask(std::move(task));
    EXPECT_FALSE(panel.busy());
    ASSERT_TRUE(delivered.has_value());
    EXPECT_EQ(delivered->who(), QStringList{QStringLiteral("Dr. Kim")});
    EXPECT_EQ(panel.field()->toPlainText(), QStringLiteral("Three ops and a lab."));

    // Without a kind: no example, no kind name; a failure becomes the problem line.
    FakeDrafter bare;
    // With the reply set up front, this build runs to its end with no release.
    bare.reply = AssistResult<SetupDraft>::fail(QStringLiteral("Type a few words first."));
    bool called = false;
    widgets::DescribeOfficePanel plain(
        bare.fn(), [&](models::StarterSet) { called = true; }, std::nullopt, false);
    corvane::testing::awaitTask(plain.build());
    ASSERT_EQ(bare.sent.size(), 1);
    EXPECT_FALSE(bare.sent[0].kind.has_value());
    EXPECT_FALSE(bare.sent[0].example.has_value());
    EXPECT_FALSE(called);
    EXPECT_EQ(plain.problem(), std::optional<QString>(QStringLiteral("Type a few words first.")));
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("describe-office-problem"))->text(),
              QStringLiteral("Type a few words first."));
}

TEST(DescribeOfficePanelView, AHostThatClosedGetsNothing) {
    FakeDrafter fake;
    bool called = false;
    // On the heap, so it can be deleted while its own build is still suspended.
    auto* panel = new widgets::DescribeOfficePanel(
        fake.fn(), [&](models::StarterSet) { called = true; }, std::nullopt, false);
    auto task = panel->build();
    delete panel;
    // The fake is still alive and answers, so the build resumes after its panel is gone. It must
    // notice that before touching the panel or calling the host, and its task must still complete.
    fake.release(AssistResult<SetupDraft>::ok(draftOf(QString(), {QStringLiteral("A")}, {}, {})));
    corvane::testing::awaitTask(std::move(task));
    EXPECT_FALSE(called);
}

TEST(DescribeOfficePanelView, TheFirstRunDialogReviewsTheDraftAndStartsOverOnItsKind) {
    FakeDrafter fake;
    fake.reply = AssistResult<SetupDraft>::ok(draftOf(QStringLiteral("medSpa"), {QStringLiteral("Nurse")}, {}, {}));
    // Declared before the dialog that is given its address, so it is destroyed after it.
    QWidget window;
    window.resize(900, 700);
    window.show();
    widgets::FirstRunDialog dialog(models::SoundPack::spa, &window, fake.fn());
    auto* panel = dialog.findChild<widgets::DescribeOfficePanel*>(QStringLiteral("first-run-describe"));
    ASSERT_NE(panel, nullptr);
    panel->field()->setPlainText(QStringLiteral("A small med spa."));
    corvane::testing::awaitTask(panel->build());
    // No kind was picked and no step was taken by hand: the finished draft alone moves the dialog
    // on, and the chosen kind comes from the draft's "medSpa".
    EXPECT_EQ(dialog.state().step(), widgets::FirstRunDialogState::drafted);
    EXPECT_EQ(dialog.state().chosenKind(), StarterKind::medSpa);
    ASSERT_TRUE(dialog.state().draftedSet().has_value());
    EXPECT_EQ(dialog.state().draftedSet()->who(), QStringList{QStringLiteral("Nurse")});
}

}  // namespace

}  // namespace corvane::testing
