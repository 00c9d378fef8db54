/*
 * Checks the web addresses chosen for a theme pack and the two environment switches for the demo
 * tools and the touch look. The spa packs lead to a host of their own, the classic packs to the
 * main one, with the same kind of path behind either. The switches are read from the process
 * environment, which outlives a single test, so their fixture saves both variables before each
 * test and puts them back afterwards.
 */
#include "services/app/web_addresses.h"

#include "app_build_info.h"

#include <gtest/gtest.h>

#include <QtGlobal>

using namespace corvane::services;
using corvane::models::ThemePack;

namespace {

QString host(const char* h) { return QString::fromUtf8(h); }

TEST(WebAddresses, FollowThePackFamily) {
    // Expected addresses are built from the same build constants as the app's, so a changed host
    // needs no edit here; the scheme and paths are spelled out.
    const QString main = QStringLiteral("https://") + host(corvane::build::kWebsiteHost);
    const QString spa = QStringLiteral("https://") + host(corvane::build::kSpaWebsiteHost);
    EXPECT_EQ(signupWebUrlFor(ThemePack::spaDim), spa + QStringLiteral("/signup"));
    EXPECT_EQ(updateWebUrlFor(ThemePack::classicDim), main + QStringLiteral("/update"));
    EXPECT_EQ(accountWebUrlFor(ThemePack::classicDaylight), main + QStringLiteral("/account"));
    EXPECT_EQ(accountWebUrlFor(ThemePack::spaDaylight), spa + QStringLiteral("/account"));
    // With equal hosts the checks above could not tell the two families apart.
    EXPECT_NE(main, spa);
}

// Restores the two variables whatever a test does with them.
class DemoSwitches : public ::testing::Test {
protected:
    void SetUp() override {
        // An unset variable is kept as nullopt, because qgetenv() returns an empty array for unset
        // and for empty alike and the difference would be lost on restoring.
        saved[0] = qEnvironmentVariableIsSet("CORVANE_DEMO_TOOLS") ? std::optional(qgetenv("CORVANE_DEMO_TOOLS"))
                                                                   : std::nullopt;
        saved[1] = qEnvironmentVariableIsSet("CORVANE_TOUCH_LOOK") ? std::optional(qgetenv("CORVANE_TOUCH_LOOK"))
                                                                   : std::nullopt;
    }
    // Runs after a failed assertion too, so a broken test does not leak its values into the next.
    void TearDown() override {
        restore("CORVANE_DEMO_TOOLS", saved[0]);
        restore("CORVANE_TOUCH_LOOK", saved[1]);
    }
    static void restore(const char* name, const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // A null value removes the variable, which lets a table row tell "unset" from "".
    static void set(const char* name, const char* value) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    std::optional<QByteArray> saved[2];
};

TEST_F(DemoSwitches, AreOnOnlyForExactlyOne) {
    struct Row {
        const char* demo;
        const char* touch;
        bool demoOn;
        bool touchOn;
    };
    // The touch look needs both variables: "1" for it counts for nothing while the demo switch is
    // unset or not exactly "1". Values are not trimmed or read as words, so " 1", "1 ", "true" and
    // "yes" are all off.
    const Row rows[] = {
        {nullptr, nullptr, false, false}, {"1", nullptr, true, false},   {"1", "1", true, true},
        {nullptr, "1", false, false},     {"true", "1", false, false},   {"yes", nullptr, false, false},
        {" 1", "1", false, false},        {"1 ", nullptr, false, false}, {"", "1", false, false},
        {"1", "true", true, false},       {"1", "", true, false},
    };
    for (const Row& row : rows) {
        set("CORVANE_DEMO_TOOLS", row.demo);
        set("CORVANE_TOUCH_LOOK", row.touch);
        EXPECT_EQ(demoToolsEnabled(), row.demoOn) << (row.demo ? row.demo : "(unset)");
        EXPECT_EQ(touchLookRequested(), row.touchOn) << (row.touch ? row.touch : "(unset)");
    }
}

TEST_F(DemoSwitches, AreReadOnEveryCall) {
    set("CORVANE_DEMO_TOOLS", "1");
    // The switch goes on and off again within one process; a value cached at the first call would
    // fail the second check.
    EXPECT_TRUE(demoToolsEnabled());
    set("CORVANE_DEMO_TOOLS", nullptr);
    EXPECT_FALSE(demoToolsEnabled());
}

}  // namespace
