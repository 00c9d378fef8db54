// The button dialog's classifiers over the local backend's assistant routes:
// a reply's own wording is read for "on my way" and saved with its read mark, a
// board button's for a pickup; the dialog says "Checking…" meanwhile, and a
// classifier that fails or does not answer leaves the meaning to the words.

#include "backend/backend_test_support.h"
#include "models/board/quick_reply_set.h"
#include "models/signals/pickup_intents.h"
#include "models/signals/reply_intents.h"
#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/buttons/board_section.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/buttons/quick_replies_editor.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/label_dialog.h"
#include "services/activity/ready_task.h"
#include "services/assistant/reply_intent_service.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "widgets/corv_button.h"

#include <QLineEdit>

namespace corvane::testing {

namespace {

using screens::setup::LabelDialog;

// Replies and board buttons both send their questions here, and the request body tells them apart
// by kind. The tests use the path both to control the answer and to count the requests.
const QString kIntentPath = QStringLiteral("/v1/account/reply-intent");

struct ReplyClassifiersTest : SetupFixture {
    // Counts the services built, not the requests sent. intentQuestions counts the requests, and
    // together they show that one question uses one service.
    int asked = 0;

    // Opens the setup screen with a factory that builds a new intent service on each call. The
    // factory keeps a shared pointer to the HTTP client, so the client lives as long as the
    // factory does.
    screens::SetupScreen* openWithClassifier() {
        // One HTTP client for every question, as the session shares its own.
        const auto http = std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>());
        return open(true, [this, http](screens::SetupScreenDeps& deps) {
            deps.makeReplyIntent = [this, http] {
                ++asked;
                // Copies the fixture's token when the service is built, so the lookup does not
                // depend on the fixture's member afterwards.
                services::SessionLookup session = [jwt = token] {
                    return ready(
                        services::StoredSession{QString::fromLatin1(backend::testing::TestOffice::accountA), jwt});
                };
                return std::make_unique<services::ReplyIntentService>(http, session, backend->baseUrl());
            };
        });
    }
    // The dialog may appear some time after the call that opens it, so this waits for it. A
    // function that returns a value cannot use ASSERT, so a timeout records a failure and returns
    // null, and callers must check the pointer before using it.
    LabelDialog* dialog() {
        LabelDialog* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = window->findChild<LabelDialog*>()) != nullptr; }));
        return found;
    }
    static void type(LabelDialog& d, const QString& text) {
        d.findChild<QLineEdit*>(QStringLiteral("label-dialog-label"))->setText(text);
    }
    static QString confirmLabel(LabelDialog& d) {
        return d.findChild<widgets::CorvButton*>(QStringLiteral("label-dialog-save"))->label();
    }
    // Asks the service for the stored set instead of reading the editor's list, so the tests see
    // what was saved. The result is dereferenced without a check, so call it once the save has
    // settled.
    models::QuickReplySet storedReplies() {
        return *corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    }
    int intentQuestions() const { return int(backend->requestsTo(kIntentPath).size()); }
};

}  // namespace

TEST_F(ReplyClassifiersTest, AReplysOwnWordingIsCheckedThenSavedWithItsReadMark) {
    screens::SetupScreen* s = openWithClassifier();
    auto& replies = s->buttons().replies();
    // Holds the answer back so that the checking state lasts long enough to be examined. It has to
    // be in place before the submit sends the question.
    backend->setRouteRule(kIntentPath, backend::RouteRule::parkAnswer());
    // The task completes only after the dialog closes, so it is kept and not awaited here.
    // Awaiting it would block the test that has to operate the dialog.
    [[maybe_unused]] auto adding = replies.openDialog(std::nullopt);
    // Becomes null if the dialog is deleted, which the later wait for closing accepts as closed.
    QPointer<LabelDialog> d = dialog();
    ASSERT_TRUE(d);
    const QString label = QStringLiteral("Heading over");
    type(*d, label);
    d->submit();
    EXPECT_TRUE(d->isChecking());
    EXPECT_EQ(confirmLabel(*d), QStringLiteral("Checking…"));
    // Waits until the question has reached the backend, so that there is a held answer to release
    // below.
    EXPECT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    d->submit();
    EXPECT_TRUE(d->isChecking()) << "a second press while checking does nothing";
    // The rule goes first, so requests from here on are answered normally. The answer already held
    // is released separately.
    backend->clearRouteRules();
    backend->releaseParkedAnswers();
    EXPECT_TRUE(waitUntil([&] { return d.isNull() || !d->isVisible(); }));
    // A quiet loop alone could mean that the save has not started yet, so the reply must also be
    // in the list.
    EXPECT_TRUE(waitUntil([&] { return replies.loop().isQuiet() && replies.replies().contains(label); }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(intentQuestions(), 1);
    EXPECT_EQ(asked, 1) << "one client per question";
    const models::QuickReplySet stored = storedReplies();
    EXPECT_TRUE(stored.replies().contains(label));
    EXPECT_TRUE(stored.read().contains(label)) << "a reply the service read is not asked again";
    // The service says "on my way"; an override is stored only where the words alone say otherwise.
    const bool words = models::inferReplyMeansGoing(label);
    // If the words already say going, no override is stored. If they do not, the service's answer
    // is stored as one. The reply means going in both cases, as the next check shows.
    EXPECT_EQ(stored.goingOverrides().contains(label), !words);
    EXPECT_TRUE(replies.meansGoing(label));
    EXPECT_TRUE(replies.repliesClassified().isEmpty());
}

TEST_F(ReplyClassifiersTest, AFailingOrSilentClassifierLeavesTheMeaningToTheWords) {
    screens::SetupScreen* s = openWithClassifier();
    auto& replies = s->buttons().replies();
    // Fails: the reply is saved as typed, unmarked, meaning what its words mean.
    backend->setRouteRule(kIntentPath, backend::RouteRule::forceStatus(500));
    const QString failed = QStringLiteral("Heading over");
    [[maybe_unused]] auto adding = replies.openDialog(std::nullopt);
    QPointer<LabelDialog> d = dialog();
    ASSERT_TRUE(d);
    type(*d, failed);
    d->submit();
    // Nothing closes the dialog here. The failed question has to let the submit go through by
    // itself.
    EXPECT_TRUE(waitUntil([&] { return replies.loop().isQuiet() && replies.replies().contains(failed); }));
    EXPECT_TRUE(settle());
    models::QuickReplySet stored = storedReplies();
    EXPECT_TRUE(stored.replies().contains(failed));
    EXPECT_FALSE(stored.read().contains(failed)) << "asked again another time";
    EXPECT_FALSE(stored.goingOverrides().contains(failed));

    // Does not answer: closing the dialog while it checks gives no result and writes nothing.
    backend->setRouteRule(kIntentPath, backend::RouteRule::parkAnswer());
    // Counted after the first reply has settled, so any increase by the end would come from the
    // dialog that was closed.
    const int writes = int(backend->requestsTo(QStringLiteral("/command")).size());
    bool done = false;
    // The editor and the flag are passed as parameters because a coroutine copies its parameters
    // into its frame. Captures would live in the lambda object, a temporary that is gone while the
    // coroutine is still suspended.
    [[maybe_unused]] auto second = [](screens::setup::QuickRepliesEditor* editor, bool* finished) -> QCoro::Task<void> {
        co_await editor->openDialog(std::nullopt);
        *finished = true;
    }(&replies, &done);
    QPointer<LabelDialog> open = dialog();
    ASSERT_TRUE(open);
    type(*open, QStringLiteral("On it now"));
    open->submit();
    ASSERT_TRUE(open->isChecking());
    open->reject();
    // openDialog must return on the rejection alone, since the classifier's answer is still held
    // at this point.
    EXPECT_TRUE(waitUntil([&] { return done; }));
    backend->clearRouteRules();
    // Lets the late answer arrive after the dialog has closed. It must neither add the reply nor
    // cause a write.
    backend->releaseParkedAnswers();
    EXPECT_TRUE(settle());
    EXPECT_FALSE(replies.replies().contains(QStringLiteral("On it now")));
    EXPECT_EQ(int(backend->requestsTo(QStringLiteral("/command")).size()), writes);
}

TEST_F(ReplyClassifiersTest, ABoardButtonsOwnWordingIsCheckedForAPickup) {
    screens::SetupScreen* s = openWithClassifier();
    auto& editor = s->buttons().board();
    // Who, what and where, as an office's board has them.
    for (const auto& [name, button] : {std::pair{"Who", "Ann"}, {"Requests", "Coffee"}, {"Where", "Room 1"}}) {
        screens::setup::EditSet set = screens::setup::EditSet::blank(QString::fromLatin1(name));
        set.items << models::LayoutItem(QString::fromLatin1(button), 0);
        editor.mainSets() << set;
    }
    const models::LayoutPurposes purposes = editor.editPurposes();
    int what = -1;
    // Takes the first column that is neither the room nor the who column by the editor's own
    // reading, so the test does not rely on a fixed position. If there is none, what stays at -1,
    // and the check below stops before it is used as an index.
    for (int c = 0; c < editor.mainSets().size() && what < 0; ++c)
        if (c != purposes.roomColumn() && c != purposes.whoColumn()) what = c;
    ASSERT_GE(what, 0) << "a column of requests";
    const int before = int(editor.mainSets()[what].items.size());
    backend->setRouteRule(kIntentPath, backend::RouteRule::parkAnswer());
    [[maybe_unused]] auto adding = s->buttons().boardSection().openMainDialog(what, std::nullopt);
    QPointer<LabelDialog> d = dialog();
    ASSERT_TRUE(d);
    const QString label = QStringLiteral("Collect the tray");
    type(*d, label);
    d->submit();
    EXPECT_EQ(confirmLabel(*d), QStringLiteral("Checking…"));
    EXPECT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    backend->clearRouteRules();
    backend->releaseParkedAnswers();
    // Fetches the column anew on each try, because adding an item can move the list's storage and
    // leave an older reference dangling.
    EXPECT_TRUE(waitUntil([&] { return editor.mainSets()[what].items.size() == before + 1; }));
    const models::LayoutItem added = editor.mainSets()[what].items.constLast();
    EXPECT_EQ(added.value(), label);
    // The service reads a pickup: stored as an override only where the words alone say otherwise.
    const bool words = models::inferRequestMeansPickup(label);
    // The same rule as for replies: the service's yes is stored only if the words do not already
    // say pickup, and otherwise the override stays empty.
    EXPECT_EQ(added.pickupOverride(), words ? std::nullopt : std::optional<bool>(true));
    const auto sent = backend->requestsTo(kIntentPath);
    // Stops here unless exactly one question was sent, since constFirst needs a list that is not
    // empty.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.constFirst().body.contains("\"kind\":\"pickup\""));
    // Lets the save of the new button finish before the fixture is torn down.
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_TRUE(settle());
}

}  // namespace corvane::testing
