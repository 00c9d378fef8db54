// What the assistant keeps on this device.

#include "services/assistant/assist_guard.h"

#include <gtest/gtest.h>

using corvane::services::assistGuardMessage;
using corvane::services::assistTextGuard;

namespace {

// assistTextGuard() returns no value for a text that may be sent and otherwise a short key for the
// reason, which assistGuardMessage() turns into the sentence shown.
TEST(AssistGuardTest, TextsThatMustNotLeaveTheDevice) {
    struct Case {
        const char* text;
        const char* reason;  // null: may be sent
    };
    // The rows mark the edges of each rule. Three digits in a row are a number, as in "(555)
    // office", while the 3 and 12 of the rooms and chairs pass. "12.10.24" is reported as a date,
    // not as a number. A capitalised word after "patient" is taken for a name, except for ordinary
    // status words such as "Ready" or "Waiting".
    const Case cases[] = {
        {"", "empty"},
        {"   \t ", "empty"},
        {"mail me at a@b.c", "email"},
        {"anything with @", "email"},
        {"call 5551234", "number"},
        {"code 1234", "number"},
        {"555 123 4567", "number"},
        {"555-1234", "number"},
        {"555.123", "number"},
        {"(555) office", "number"},
        {"born 3/4/90", "date"},
        {"seen 12.10.24", "date"},
        {"due 24-1-5", "date"},
        {"Mr. Smith is waiting", "name"},
        {"mrs Jones", "name"},
        {"patient Alice to room 2", "name"},
        {"guest Bob", "name"},
        {"patient ready in room 3", nullptr},
        {"Patient Ready", nullptr},
        {"Pt Waiting", nullptr},
        {"client checked in", nullptr},
        {"patient alice", nullptr},  // lower case is no name
        {"we have 3 rooms and 12 chairs", nullptr},
        {"Dentist office with hygiene rooms", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto reason = assistTextGuard(QString::fromUtf8(c.text), 300);
        if (c.reason)
            EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        else
            EXPECT_FALSE(reason) << reason->toStdString();
    }
    // The limit belongs to the caller: the same 301 characters are too long for 300 and pass at
    // 600.
    EXPECT_EQ(assistTextGuard(QString(301, u'a'), 300), QStringLiteral("too_long"));
    EXPECT_FALSE(assistTextGuard(QString(301, u'a'), 600));
    // Length is measured after trimming: 304 characters with the blanks, 300 without, and exactly
    // the limit is still allowed.
    EXPECT_FALSE(assistTextGuard(QStringLiteral("  ") + QString(300, u'a') + QStringLiteral("  "), 300));
}

TEST(AssistGuardTest, SentenceForEachReason) {
    EXPECT_EQ(assistGuardMessage("empty", 300), "Type a few words first.");
    EXPECT_EQ(assistGuardMessage("too_long", 300), "That is a bit long. Keep it under 300 characters.");
    const QString details =
        "That looks like it could contain a patient's details, so it was not sent. Leave out "
        "names, phone numbers and dates.";
    // A key the function does not know gets the sentence about patient details, so a reason added
    // later still produces a refusal text.
    for (const char* reason : {"email", "number", "date", "name", "anything else"})
        EXPECT_EQ(assistGuardMessage(reason, 300), details);
}

}  // namespace
