/*
 * Checks how window bounds are turned into preference text and back, with an in-memory store
 * underneath. Raw text is put under the key to test reading, and the raw text is read back to test
 * writing, so a mistake shared by both directions cannot hide. The results keep two outcomes
 * apart: unusable text reads as an empty optional in a successful result, while a failing store or
 * a value of the wrong kind is an error.
 */
#include "services/window/window_store.h"

#include "platform/preferences/memory_preference_store.h"
#include "services/window/window_geometry.h"

#include <gtest/gtest.h>

#include <limits>

using corvane::platform::MemoryPreferenceStore;
using namespace corvane::services;

TEST(WindowStore, ReadsOnlyFourFiniteNumbersWithAPositiveSize) {
    struct Case {
        const char* text;
        std::optional<QRectF> expected;
    };
    // Keys are matched by exact name and not by position: the third text lists height first and
    // still gives x 1, y 2, 8 wide and 7 high, while capitalised keys give nothing.
    const Case cases[] = {
        {R"({"x": 3000, "y": 100, "width": 1200, "height": 700})", QRectF(3000, 100, 1200, 700)},
        {R"({"x": 1.5, "y": -20.0, "width": 800.0, "height": 600.25})", QRectF(1.5, -20, 800, 600.25)},
        {R"({"height": 7, "width": 8, "y": 2, "x": 1})", QRectF(1, 2, 8, 7)},
        {"", std::nullopt},
        {"{}", std::nullopt},
        {"not json", std::nullopt},
        {"[1,2,3,4]", std::nullopt},
        {R"({"x": 0, "y": 0, "width": 0, "height": 700})", std::nullopt},
        {R"({"x": 0, "y": 0, "width": 800, "height": -1})", std::nullopt},
        {R"({"x": "0", "y": 0, "width": 800, "height": 600})", std::nullopt},
        {R"({"x": 0, "y": 0, "width": 800})", std::nullopt},
        {R"({"X": 0, "Y": 0, "Width": 800, "Height": 600})", std::nullopt},
        {R"({"x": null, "y": 0, "width": 800, "height": 600})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryPreferenceStore prefs;
        ASSERT_TRUE(prefs.writeText(QStringLiteral("window_bounds_v1"), QString::fromUtf8(c.text)));
        WindowStore store(prefs);
        const auto got = store.bounds();
        // Malformed text must not surface as a failure; the caller sees the same result as for
        // nothing stored.
        ASSERT_TRUE(got.ok());
        // Asserted so that the dereference below only runs when both sides hold a value.
        ASSERT_EQ(got.value().has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*got.value(), *c.expected);
        }
    }
}

TEST(WindowStore, WritesRealsInKeyOrderUnderEachModesKey) {
    MemoryPreferenceStore prefs;
    WindowStore store(prefs);
    ASSERT_TRUE(store.setBounds(QRectF(80, 62.5, 1280, 800)));
    ASSERT_TRUE(store.setMiniBounds(QRectF(10, 20, 360, 340)));
    // Whole numbers keep a decimal part (80 is written as 80.0), and the text is compared exactly,
    // so key order and spacing count too.
    EXPECT_EQ(prefs.readText(QStringLiteral("window_bounds_v1")).value(),
              QStringLiteral(R"({"x":80.0,"y":62.5,"width":1280.0,"height":800.0})"));
    EXPECT_EQ(prefs.readText(QStringLiteral("window_bounds_mini_v1")).value(),
              QStringLiteral(R"({"x":10.0,"y":20.0,"width":360.0,"height":340.0})"));
    EXPECT_EQ(store.boundsOf(WindowMode::mini).value(), QRectF(10, 20, 360, 340));
    EXPECT_EQ(store.boundsOf(WindowMode::normal).value(), QRectF(80, 62.5, 1280, 800));
}

TEST(WindowStore, NeverWritesUnusableBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A positive-size test alone would let three of these through: the NaN x, the infinite y and
    // the infinite width, which is greater than zero.
    for (const QRectF& bad : {QRectF(0, 0, 0, 600), QRectF(0, 0, 800, -5), QRectF(nan, 0, 800, 600),
                              QRectF(0, inf, 800, 600), QRectF(0, 0, inf, 600)}) {
        MemoryPreferenceStore prefs;
        WindowStore store(prefs);
        EXPECT_TRUE(store.setBounds(bad)) << "reported as nothing to do";
        EXPECT_TRUE(prefs.writeLog().isEmpty());
    }
}

TEST(WindowStore, StoreFailuresReachTheCaller) {
    MemoryPreferenceStore prefs;
    WindowStore store(prefs);
    prefs.setFailWrites(true);
    EXPECT_FALSE(store.setBounds(QRectF(0, 0, 800, 600)).ok());
    prefs.setFailReads(true);
    EXPECT_FALSE(store.miniBounds().ok());
}

// A flag under the bounds key is an error, unlike unparsable text, which counts as nothing stored.
TEST(WindowStore, AValueOfAnotherKindIsAReadFailure) {
    MemoryPreferenceStore prefs;
    ASSERT_TRUE(prefs.writeFlag(QStringLiteral("window_bounds_v1"), true));
    EXPECT_FALSE(WindowStore(prefs).bounds().ok());
}
