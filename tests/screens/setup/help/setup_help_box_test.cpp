// The setup help box with a fake assistant: blank questions send nothing, the
// busy state, the answer's variants, and which addresses it opens.

#include "screens/setup/help/setup_help_box.h"
#include "app_build_info.h"
#include "platform/url/url_opener.h"
#include "services/app/web_addresses.h"
#include "support/await_task.h"

#include <QAction>
#include <QCoroSignal>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::testing {

namespace {

using screens::setup::SetupHelpBox;
using services::AssistResult;
using services::HelpAnswer;

// Keeps each address instead of handing it to the system and reports success, so a test can tell
// from `opened` what the box let through.
struct RecordingOpener final : platform::UrlOpener {
    QList<QUrl> opened;
    bool open(const QUrl& url) override {
        opened << url;
        return true;
    }
};

// Answers only when the test says so, so the busy state can be seen.
struct FakeAssistant {
    QStringList asked;
    std::optional<AssistResult<HelpAnswer>> reply;
    QAction gate;  // its signal has no private tag, unlike QObject's own

    // The question is noted before any wait, so `asked` is already right while the caller is still
    // busy. With a reply set beforehand the call runs through without waiting; without one it
    // stops at the gate until `release`.
    QCoro::Task<AssistResult<HelpAnswer>> ask(QString question) {
        asked << question;
        if (!reply) co_await qCoro(&gate, &QAction::triggered);
        // A gate triggered with no reply set yields the box's own "unavailable" failure rather
        // than reading an empty optional.
        const AssistResult<HelpAnswer> out = reply.value_or(AssistResult<HelpAnswer>::fail(SetupHelpBox::kUnavailable));
        co_return out;
    }
    // The reply has to be stored before the trigger, because the waiting `ask` reads it as soon as
    // it resumes. It stays set, so later questions are answered at once.
    void release(AssistResult<HelpAnswer> result) {
        reply = std::move(result);
        gate.trigger();
    }
};

// The box is declared last and so destroyed first, while the assistant, opener and tab list that
// its callbacks point to still exist.
struct HelpBoxTest : ::testing::Test {
    FakeAssistant assistant;
    RecordingOpener opener;
    QStringList tabs;
    std::unique_ptr<SetupHelpBox> box;

    void SetUp() override {
        screens::setup::SetupHelpDeps deps;
        deps.ask = [this](QString q) { return assistant.ask(std::move(q)); };
        deps.urlOpener = &opener;
        deps.goToTab = [this](const QString& name) { tabs << name; };
        box = std::make_unique<SetupHelpBox>(std::move(deps));
        box->show();
    }

    // Sets the reply before asking, so the awaited call cannot stall at the gate. The question
    // text has to be non-blank, or the box would send nothing and the reply would go unused.
    void answerWith(AssistResult<HelpAnswer> result) {
        assistant.reply = std::move(result);
        box->question()->setText(QStringLiteral("how do I mute one screen?"));
        corvane::testing::awaitTask(box->ask());
    }

    QPushButton* button(const char* key) { return box->findChild<QPushButton*>(QString::fromLatin1(key)); }
    // Looks through every button of that name, since a plain `findChild` could return a hidden one
    // while another is showing. Pending events run first so the check sees the current layout.
    bool shown(const char* key) {
        QCoreApplication::processEvents();
        QPushButton* found = nullptr;
        for (QPushButton* b : box->findChildren<QPushButton*>(QString::fromLatin1(key)))
            if (b->isVisibleTo(box.get())) found = b;
        return found != nullptr;
    }
};

TEST_F(HelpBoxTest, BlankQuestionsSendNothing) {
    // Each blank text is tried by both roads, the direct call and the Return key, so neither can
    // skip the check.
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
        box->question()->setText(text);
        corvane::testing::awaitTask(box->ask());
        QTest::keyClick(box->question(), Qt::Key_Return);
    }
    EXPECT_TRUE(assistant.asked.isEmpty());
    EXPECT_FALSE(box->busy());
}

TEST_F(HelpBoxTest, WhileBusyTheFieldIsOffAndNoSecondQuestionStarts) {
    box->question()->setText(QStringLiteral("how do I add a room?"));
    // The task is held rather than awaited: no reply is set, so it stops at the gate and leaves
    // the box busy for the checks below.
    auto first = box->ask();
    EXPECT_TRUE(box->busy());
    EXPECT_FALSE(box->question()->isEnabled());
    EXPECT_FALSE(button("setup-help-ask")->isVisible());
    // This can be awaited only because a busy box returns at once. If it reached the assistant it
    // would wait at the gate too, and `asked` would hold two questions.
    corvane::testing::awaitTask(box->ask());
    EXPECT_EQ(assistant.asked.size(), 1);
    HelpAnswer answer;
    answer.answered = true;
    answer.steps = {QStringLiteral("Open Rooms & staff.")};
    // Only now can the first task finish. The field is then enabled again with its text kept, so
    // the user can reword the question.
    assistant.release(AssistResult<HelpAnswer>::ok(answer));
    corvane::testing::awaitTask(std::move(first));
    EXPECT_FALSE(box->busy());
    EXPECT_TRUE(box->question()->isEnabled());
    EXPECT_EQ(box->question()->text(), QStringLiteral("how do I add a room?"));
}

TEST_F(HelpBoxTest, AnswerVariantsShowTheirParts) {
    const QString own = QStringLiteral("https://") + QString::fromUtf8(build::kWebsiteHost) + QStringLiteral("/g/mute");
    struct Row {
        const char* name;
        bool answered;
        std::optional<QString> tab;
        std::optional<QString> url;
        bool wantTab, wantGuide, wantSupport;
    };
    const Row rows[] = {
        {"full", true, QStringLiteral("thisScreen"), own, true, true, false},
        {"unknown tab", true, QStringLiteral("billing"), own, false, true, false},
        {"no guide", true, QStringLiteral("buttons"), std::nullopt, true, false, false},
        {"not answered", false, QStringLiteral("buttons"), own, false, false, true},
    };
    // All rows use the same box, so each one also checks that the parts of the answer before it
    // are gone: the tab button shown for "full" has to be absent for "unknown tab". The "not
    // answered" row carries a tab and an address, yet only support may show.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HelpAnswer answer;
        answer.answered = row.answered;
        answer.steps = {QStringLiteral("Open Setup."), QStringLiteral("Pick the screen.")};
        answer.tab = row.tab;
        answer.url = row.url;
        answerWith(AssistResult<HelpAnswer>::ok(answer));
        EXPECT_EQ(shown("setup-help-tab"), row.wantTab);
        EXPECT_EQ(shown("setup-help-guide"), row.wantGuide);
        EXPECT_EQ(shown("setup-help-support"), row.wantSupport);
    }
    // The last one: support opens the main website's request form.
    for (QPushButton* b : box->findChildren<QPushButton*>(QStringLiteral("setup-help-support")))
        if (b->isVisibleTo(box.get())) b->click();
    // Exactly one address shows that the four answers opened nothing by themselves and that a
    // single support button was visible to click.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].toString(), services::supportWebUrl());
}

TEST_F(HelpBoxTest, AFailureShowsItsSentenceUntilClosed) {
    answerWith(AssistResult<HelpAnswer>::fail(QStringLiteral("That is enough for today. Try again tomorrow.")));
    QCoreApplication::processEvents();
    auto* error = box->findChild<QLabel*>(QStringLiteral("setup-help-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("That is enough for today. Try again tomorrow."));
    // Closing has to clear the stored error as well as hide the answer area, so both are checked.
    button("setup-help-close")->click();
    EXPECT_FALSE(box->error().has_value());
    EXPECT_FALSE(box->findChild<QWidget*>(QStringLiteral("setup-help-answer"))->isVisibleTo(box.get()));
}

TEST_F(HelpBoxTest, OnlyHttpsAddressesOnTheOwnWebsiteOpen) {
    const QString main = QString::fromUtf8(build::kWebsiteHost);
    const QString spa = QString::fromUtf8(build::kSpaWebsiteHost);
    struct Row {
        QString address;
        bool opens;
    };
    // The rows vary one part of the address at a time: scheme, host, user name and port. The
    // upper-case host still opens because host names ignore case, while the own host appearing
    // only in the path, or only as the start of a longer host, does not count.
    const Row rows[] = {
        {QStringLiteral("https://") + main + QStringLiteral("/guides/rooms"), true},
        {QStringLiteral("https://") + spa + QStringLiteral("/guides"), true},
        {QStringLiteral("https://") + main.toUpper() + QStringLiteral("/x"), true},
        {QStringLiteral("http://") + main + QStringLiteral("/guides"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("https://evil.example/") + main, false},
        {QStringLiteral("https://") + main + QStringLiteral(".evil.example/"), false},
        {QStringLiteral("https://user@") + main + QStringLiteral("/"), false},
        {QStringLiteral("https://") + main + QStringLiteral(":8443/"), false},
        {QStringLiteral("not a url at all"), false},
        {QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address.toStdString());
        // Emptied for each row so the count below is that row's own, 1 or 0.
        opener.opened.clear();
        // The returned value and the opener's record are checked separately, so a refusal that
        // still opened the address would fail.
        EXPECT_EQ(box->openLink(row.address), row.opens);
        EXPECT_EQ(opener.opened.size(), row.opens ? 1 : 0);
    }
}

TEST_F(HelpBoxTest, GoToLeadsToTheNamedTab) {
    HelpAnswer answer;
    answer.answered = true;
    answer.steps = {QStringLiteral("Open Rooms & staff.")};
    answer.tab = QStringLiteral("rooms");
    answerWith(AssistResult<HelpAnswer>::ok(answer));
    QCoreApplication::processEvents();
    for (QPushButton* b : box->findChildren<QPushButton*>(QStringLiteral("setup-help-tab")))
        if (b->isVisibleTo(box.get())) {
            // Qt reads a single "&" in button text as a shortcut mark, so the tab's name has to be
            // doubled there.
            EXPECT_EQ(b->text(), QStringLiteral("Go to Rooms && staff"));  // drawn with one "&"
            b->click();
        }
    // The callback gets the tab's key from the answer, not the text on the button.
    EXPECT_EQ(tabs, QStringList{QStringLiteral("rooms")});
}

}  // namespace

}  // namespace corvane::testing
