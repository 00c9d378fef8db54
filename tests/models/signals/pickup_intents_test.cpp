/*
 * Pins how a request becomes a decision to fetch a patient. Chosen values, per-value overrides and
 * typed text feed the pickup answer, and the same inputs yield the rooms and the ticket number.
 * The common pattern is that usable values take the place of the message, which counts when there
 * are none.
 */
#include "models/signals/pickup_intents.h"

#include <gtest/gtest.h>

using namespace corvane::models;

TEST(PickupIntentsTest, WordTable) {
    struct Case {
        const char* text;
        bool pickup;
    } cases[] = {
        {"Patient ready in 3", true},
        {"Ready", true},
        {"Room ready", false},
        {"Patient not ready", false},
        {"", false},
        {"?!", false},
        {"Pickup", true},
        {"pick up", true},
        {"Pick-up", true},
        {"Bring her back", true},
        {"Next guest", true},
        {"patient checked in", true},
        {"Lunch", false},
        {"come get #4", true},
        {"readyish", false},
        {"pull back", true},
        {"room the pt", true},
        {"pet\u2019s ready", true},
    };
    for (const auto& c : cases) EXPECT_EQ(inferRequestMeansPickup(QString::fromUtf8(c.text)), c.pickup) << c.text;
}

// The hash survives while other punctuation turns into a space. The outer spaces let a word be
// sought whole, as " ready ".
TEST(PickupIntentsTest, NormalizeKeepsHashAndSplitsApostrophes) {
    EXPECT_EQ(normalizeRequest("Ready #12, Exam-2"), " ready #12 exam 2 ");
    EXPECT_EQ(normalizeRequest("Don't"), " don t ");
}

TEST(PickupIntentsTest, ValuesMeanPickup) {
    const PickupOverrides none;
    EXPECT_TRUE(valuesMeanPickup("whatever", {"Hygienist", "Ready"}, none));
    // The message would mean pickup by itself (see the case with no values), yet the override on
    // "Ready" settles it.
    EXPECT_FALSE(valuesMeanPickup("patient ready", {"Hygienist", "Ready"}, {{"Ready", false}}));
    EXPECT_TRUE(valuesMeanPickup("", {"Hygienist", "Call"}, {{"Call", true}}));
    EXPECT_TRUE(valuesMeanPickup("patient ready", {}, none));
    // Blank values count as none, so the message decides.
    EXPECT_TRUE(valuesMeanPickup("patient ready", {" ", ""}, none));
    EXPECT_FALSE(valuesMeanPickup("hello", {}, none));
    // Overrides are looked up with the value untrimmed.
    EXPECT_TRUE(valuesMeanPickup("", {" Ready "}, {{"Ready", false}}));
}

TEST(PickupIntentsTest, RoomsNamed) {
    const QStringList rooms{"Exam 2", "Lobby"};
    EXPECT_EQ(roomsNamed("bring the next patient to Exam 2", {}, rooms), QStringList({"Exam 2"}));
    // "Exam 2" in the message is passed over because values were given.
    EXPECT_EQ(roomsNamed("Exam 2 now", {"Dr Lee", "Lobby"}, rooms), QStringList({"Lobby"}));
    // Duplicates stay, so one room chosen twice gives two entries.
    EXPECT_EQ(roomsNamed("", {"Lobby", " ", "Lobby"}, rooms), QStringList({"Lobby", "Lobby"}));
    EXPECT_EQ(roomsNamed("", {" Lobby"}, rooms), QStringList());
}

TEST(PickupIntentsTest, NumberNamedIn) {
    struct Case {
        const char* text;
        std::optional<int> n;
    } cases[] = {{"#12 is ready", 12},   {"# 12", 12},     {"#12345", std::nullopt}, {"12", std::nullopt},
                 {"#abc", std::nullopt}, {"a #0007 b", 7}, {"#  12", std::nullopt},  {"x #9, #8", 9}};
    // Five digits give no number rather than the first four, at most one space may follow the
    // hash, and the first match wins.
    for (const auto& c : cases) EXPECT_EQ(numberNamedIn(QString::fromLatin1(c.text)), c.n) << c.text;
}
