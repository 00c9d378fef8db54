/*
 * Pins how pages, acknowledgements and list items are read from JSON, and the small rules applied
 * to the resulting records. Hub messages use capitalized keys and list items use camel case, but
 * both end up as the same page type, so later code can treat a seeded signal like a live one.
 * Malformed members are skipped or read as empty values instead of failing the whole record. The
 * rules cover joining composed values, recognizing the device's own signals and wording an age.
 */
#include "models/signals/seeded_signal.h"
#include "models/signals/signal_notification.h"
#include "models/signals/signal_rules.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

Json recordJson(const char* text) { return Json::parse(text); }

TEST(SignalRecordsTest, ReadsHubPage) {
    const auto page =
        NotifySignalBroadcasted::fromJson(recordJson(R"({"Id": "P1", "MessageName": "NotifySignalBroadcasted",
        "OriginAccountId": "acc", "OriginTenantId": "ten", "OriginDeviceId": "dev", "Created": "2024-05-01T10:30:05.5Z",
        "Version": 2, "SignalId": "P1", "CreatedByUser": "a@b.c", "CreatedOnDevice": "dev2", "Message": "hi",
        "ComposedMessage": [{"SortOrder": 2, "Value": "Anna", "Sound": "1", "Tag": "is=who;"},
                            {"SortOrder": 1, "Value": "Tea"}, "junk"],
        "Channels": ["c1", null, 5], "Acknowledgments": [{"UserId": "u", "DeviceId": "d", "SignalId": "P1"}, 3],
        "Expirations": [{"ExpiresAt": "x", "Channel": "c1"}]})"));
    EXPECT_EQ(page.id(), "P1");
    EXPECT_EQ(page.originTenantId(), "ten");
    ASSERT_TRUE(page.created().has_value());
    EXPECT_EQ(page.created()->toIsoUtc(), "2024-05-01T10:30:05.500Z");
    EXPECT_EQ(page.version(), 2);
    // The stray string in the array is dropped, leaving the two objects.
    ASSERT_EQ(page.composedMessage().size(), 2);
    EXPECT_EQ(page.composedMessage()[0].value(), "Anna");  // hub order kept, not re-sorted
    EXPECT_EQ(page.composedMessage()[0].tag(), "is=who;");
    // An absent member reads as an empty string.
    EXPECT_EQ(page.composedMessage()[1].sound(), "");
    // Unlike the object lists, a list of strings keeps its odd entries: null becomes an empty
    // string and 5 becomes "5".
    EXPECT_EQ(page.channels(), (QStringList{"c1", "", "5"}));
    ASSERT_EQ(page.acknowledgments().size(), 1);
    EXPECT_EQ(page.acknowledgments()[0].deviceId(), "d");
}

TEST(SignalRecordsTest, CamelCaseHubPageReadsEmpty) {
    const auto page = NotifySignalBroadcasted::fromJson(
        recordJson(R"({"id": "P1", "messageName": "x", "signalId": "P1", "message": "hi", "channels": ["c"]})"));
    // Hub keys are case-sensitive, so nothing here is picked up and the result equals a default
    // page.
    EXPECT_EQ(page, NotifySignalBroadcasted());
}

TEST(SignalRecordsTest, VersionAndCreatedReaders) {
    struct Case {
        const char* json;
        qint64 version;
        bool hasCreated;
    };
    // A numeric string is accepted, a fraction is cut (2.7 gives 2), and a boolean or absent
    // version gives 0. A time without a zone still counts as created, while a bare number or a
    // word does not.
    const Case cases[] = {
        {R"({"Version": "3", "Created": ""})", 3, false},
        {R"({"Version": 2.7, "Created": 5})", 2, false},
        {R"({"Version": true, "Created": "yesterday"})", 0, false},
        {R"({"Created": "2024-05-01T10:30:05"})", 0, true},
    };
    for (const auto& c : cases) {
        const auto page = NotifySignalBroadcasted::fromJson(recordJson(c.json));
        EXPECT_EQ(page.version(), c.version) << c.json;
        EXPECT_EQ(page.created().has_value(), c.hasCreated) << c.json;
    }
}

TEST(SignalRecordsTest, ReadsAcknowledgement) {
    const auto ack = NotifySignalAcknowledged::fromJson(recordJson(R"({"MessageName": "NotifySignalAcknowledged",
        "SignalId": "P1", "AcknowledgedFromDeviceName": "Front desk", "Id": "ignored"})"));
    EXPECT_EQ(ack.signalId(), "P1");
    // The name comes from the device-name member of the acknowledgement.
    EXPECT_EQ(ack.ackedBy(), "Front desk");
    EXPECT_EQ(ack.messageName(), "NotifySignalAcknowledged");
}

TEST(SignalRulesTest, Segments) {
    const QList<notifications::LayoutItem> items{{0, " Anna ", "", ""}, {1, "   ", "", ""}, {2, "Tea", "", ""}};
    EXPECT_EQ(segmentValues(items), (QStringList{" Anna ", "Tea"}));
    // Each value keeps its own spaces, so the one after "Anna" and the separator make two. The
    // blank segment adds nothing.
    EXPECT_EQ(joinSegments(items), " Anna  Tea");
    EXPECT_EQ(joinSegments({}), "");
}

TEST(SignalRulesTest, IsOwnSignal) {
    auto page = [](const char* origin, const char* created) {
        SignalFields f;
        f.originDeviceId = origin;
        f.createdOnDevice = created;
        return NotifySignalBroadcasted(f, "x");
    };
    // Device ids are compared trimmed and without regard to case.
    EXPECT_TRUE(isOwnSignal(page("DEV-1", ""), "  dev-1 "));
    // The creating device is the fallback when the page has no origin.
    EXPECT_TRUE(isOwnSignal(page("", "dev-1"), "DEV-1"));
    EXPECT_FALSE(isOwnSignal(page("other", "dev-1"), "dev-1"));  // origin wins when present
    // A blank own id matches no page; otherwise a device without an id could claim signals from
    // others.
    EXPECT_FALSE(isOwnSignal(page("dev-1", ""), " "));
    EXPECT_FALSE(isOwnSignal(page("", ""), "dev-1"));
    EXPECT_FALSE(isOwnSignal(page("  ", ""), "dev-1"));
}

TEST(SignalRulesTest, RelativeAge) {
    // The LL suffix makes the product 64-bit; it would overflow a 32-bit int.
    const auto now = Timestamp::fromMicros(1714559405LL * 1000000);
    struct Case {
        qint64 secondsAgo;
        const char* text;
    };
    // Units are cut, not rounded: 3599 seconds is 59 minutes and 86340 is 23 hours. A time in the
    // future, here 500 seconds ahead, reads as "now".
    const Case cases[] = {{0, "now"},   {59, "now"},    {-500, "now"}, {60, "1m"},           {3599, "59m"},
                          {3600, "1h"}, {86340, "23h"}, {86400, "1d"}, {3 * 86400 + 5, "3d"}};
    for (const auto& c : cases)
        EXPECT_EQ(notifications::relativeAge(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
    // One microsecond short of a minute, so the finer part is not rounded up.
    EXPECT_EQ(notifications::relativeAge(now.addMicros(-59999999), now), "now");
    EXPECT_EQ(notifications::relativeAge(std::nullopt, now), "");
    EXPECT_EQ(notifications::relativeAge(Timestamp::now()), "now");
}

TEST(SeededSignalTest, ItemsThenItems) {
    // When both spellings hold a list, the lower-case one is used and the two are not merged.
    const auto both =
        parseSignalListItems(recordJson(R"({"items": [{"signalId": "a"}], "Items": [{"signalId": "b"}]})"));
    ASSERT_EQ(both.size(), 1);
    EXPECT_EQ(both[0].signal().signalId(), "a");
    // A null list counts as absent, so "Items" is read; the number in it is skipped.
    const auto pascal = parseSignalListItems(recordJson(R"({"items": null, "Items": [{"signalId": "b"}, 4]})"));
    ASSERT_EQ(pascal.size(), 1);
    EXPECT_EQ(pascal[0].signal().id(), "b");
    // Present but not a list: the result is empty, with no fall back to "Items".
    EXPECT_TRUE(
        parseSignalListItems(recordJson(R"({"items": {"signalId": "a"}, "Items": [{"signalId": "b"}]})")).isEmpty());
    EXPECT_TRUE(parseSignalListItems(recordJson(R"([{"signalId": "a"}])")).isEmpty());
    EXPECT_TRUE(parseSignalListItems(recordJson(R"({"ITEMS": [{"signalId": "a"}]})")).isEmpty());
}

TEST(SeededSignalTest, Acknowledged) {
    struct Case {
        const char* json;
        bool acknowledged;
        const char* ackedBy;
    };
    // Any one sign is enough: a real timestamp, a device id or a device name. A year-one timestamp
    // counts as unset, with or without a zone, and so does one that cannot be parsed. An id alone
    // acknowledges but leaves ackedBy empty, because that text comes from the name.
    const Case cases[] = {
        {R"({"acknowledgedWithTimestamp": "2024-03-01T08:00:00Z"})", true, ""},
        {R"({"acknowledgedWithTimestamp": "0001-01-01T00:00:00", "acknowledgedWithDeviceId": ""})", false, ""},
        {R"({"acknowledgedWithTimestamp": "0001-01-01T00:00:00Z"})", false, ""},
        {R"({"acknowledgedWithDeviceId": "d1"})", true, ""},
        {R"({"acknowledgedWithDeviceName": "Front"})", true, "Front"},
        {R"({"acknowledgedWithTimestamp": "garbage"})", false, ""},
        {R"({})", false, ""},
    };
    for (const auto& c : cases) {
        const auto s = SeededSignal::fromSignalListItem(recordJson(c.json));
        EXPECT_EQ(s.acknowledged(), c.acknowledged) << c.json;
        EXPECT_EQ(s.ackedBy(), c.ackedBy) << c.json;
    }
}

TEST(SeededSignalTest, BuildsPageFromItem) {
    const auto s = SeededSignal::fromSignalListItem(recordJson(R"({"signalId": "S", "accountId": "acc", "version": "4",
        "createdByUserId": "u@x", "deviceId": "dev", "message": "m", "channelId": "c1",
        "created": "2024-05-01T10:30:05Z",
        "composedMessage": [{"sortOrder": 2, "value": "B"}, 3, {"sortOrder": 1, "value": "A", "Value": "no"}]})"));
    const auto& p = s.signal();
    EXPECT_EQ(p.id(), "S");
    // One id from the item fills both id and signalId.
    EXPECT_EQ(p.signalId(), "S");
    // The item carries no message name, so the reader supplies the one a live page would have.
    EXPECT_EQ(p.messageName(), "NotifySignalBroadcasted");
    EXPECT_EQ(p.originAccountId(), "acc");
    EXPECT_TRUE(p.originTenantId().isEmpty());
    // The item's device goes to createdOnDevice and the origin stays empty, so isOwnSignal has to
    // rely on its fallback for seeded pages.
    EXPECT_TRUE(p.originDeviceId().isEmpty());
    EXPECT_EQ(p.createdOnDevice(), "dev");
    EXPECT_EQ(p.createdByUser(), "u@x");
    EXPECT_EQ(p.version(), 4);
    // The single channel id becomes a list of one; an empty id, tested at the end, gives an empty
    // list.
    EXPECT_EQ(p.channels(), QStringList{"c1"});
    ASSERT_EQ(p.composedMessage().size(), 2);
    EXPECT_EQ(p.composedMessage()[0].value(), "B");
    // The capitalized "Value" beside it is ignored, and the item order stands even though the sort
    // orders are 2 and 1.
    EXPECT_EQ(p.composedMessage()[1].value(), "A");
    EXPECT_TRUE(p.acknowledgments().isEmpty());
    EXPECT_TRUE(SeededSignal::fromSignalListItem(recordJson(R"({"channelId": ""})")).signal().channels().isEmpty());
}

}  // namespace
