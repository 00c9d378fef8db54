// The local backend's lenient JSON readers on numbers a client may send.

#include "backend/json_util.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::backend {
namespace {

TEST(BackendJsonUtilTest, IntOfTakesWholeNumbersAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* json;
        std::optional<qint64> expected;
    };
    // Fractions are cut toward zero, so -3.9 gives -3, not -4. The qint64 range ends near 9.22e18,
    // so 9.3e18 lies just past it and must give nullopt, not a wrapped or clamped number.
    const Case cases[] = {
        {R"({"v":42})", 42},
        {R"({"v":-9223372036854775808})", std::numeric_limits<qint64>::min()},
        {R"({"v":3.9})", 3},
        {R"({"v":-3.9})", -3},
        {R"({"v":" 17 "})", 17},
        {R"({"v":"x"})", std::nullopt},
        {R"({"v":1e300})", std::nullopt},
        {R"({"v":-1e300})", std::nullopt},
        {R"({"v":9.3e18})", std::nullopt},
        {R"({"v":-9.3e18})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto j = parseJson(c.json);
        // Stops the test here, since the next line dereferences j; a wrong value below lets the
        // remaining cases run.
        ASSERT_TRUE(j) << c.json;
        EXPECT_EQ(intOf(*j, "v"), c.expected) << c.json;
    }
}

}  // namespace
}  // namespace corvane::backend
