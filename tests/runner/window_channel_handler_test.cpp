/*
 * Drives WindowChannelHandler against an in-memory window and checks what each call leaves behind.
 * A test hands the handler a callback that yields the window, then sends a method by name through
 * the call helper, which insists that the reply has come by the time invokeMethod returns. The
 * reply's kind and the fake's level, style mask, collection behaviour and front orders are then
 * compared with the constants of PanelWindow. As the window is reached through a callback, one
 * test can also yield null for a window that has gone.
 */
#include "window_channel_handler.h"

#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include <optional>

using corvane::engine::MethodResult;
using corvane::runner::PanelWindow;
using corvane::runner::WindowChannelHandler;

namespace {

constexpr quint32 kNormalBehavior = 0x80;  // any remembered behaviour
// Stands for style flags the handler has no business with. They must come through both directions
// unchanged, so the mask is expected to gain one bit on top and to lose just that bit again.
constexpr quint32 kOtherStyleBits = 0x0F;

class FakePanel final : public PanelWindow {
public:
    bool minimized = false;
    int levelValue = kNormalLevel;
    quint32 mask = kOtherStyleBits;
    quint32 behavior = kNormalBehavior;
    // Counts calls rather than holding window state, so operator== leaves it out and the tests
    // check it on its own.
    int frontOrders = 0;

    bool isMinimized() const override { return minimized; }
    void deminimize() override { minimized = false; }
    int level() const override { return levelValue; }
    void setLevel(int l) override { levelValue = l; }
    quint32 styleMask() const override { return mask; }
    void setStyleMask(quint32 m) override { mask = m; }
    quint32 collectionBehavior() const override { return behavior; }
    void setCollectionBehavior(quint32 b) override { behavior = b; }
    quint32 normalCollectionBehavior() const override { return kNormalBehavior; }
    void orderFrontRegardless() override { ++frontOrders; }

    // Compares lasting state only. One on-top call and two of them may differ in how often the
    // window was ordered front and still count as equal.
    bool operator==(const FakePanel& o) const {
        return minimized == o.minimized && levelValue == o.levelValue && mask == o.mask && behavior == o.behavior;
    }
};

MethodResult call(WindowChannelHandler& handler, const QString& method, const QVariant& args) {
    std::optional<MethodResult> got;
    handler.invokeMethod(method, args, [&](const MethodResult& r) { got = r; });
    EXPECT_TRUE(got.has_value()) << "the handler must answer before returning";
    return got.value_or(MethodResult::error("none", "none"));
}

struct ArgCase {
    const char* name;
    QVariant args;
    bool onTop;
};

// Only a map whose onTop holds a real bool true means on top. The text "true" and the number 1
// would both turn into true through QVariant::toBool, so these rows tell a check of the type from
// a mere conversion.
std::vector<ArgCase> argCases() {
    return {
        {"true", QVariantMap{{"onTop", true}}, true},
        {"false", QVariantMap{{"onTop", false}}, false},
        {"text true", QVariantMap{{"onTop", QStringLiteral("true")}}, false},
        {"number one", QVariantMap{{"onTop", 1}}, false},
        {"missing key", QVariantMap{{"other", true}}, false},
        {"empty map", QVariantMap{}, false},
        {"no arguments", QVariant{}, false},
        {"not a map", QVariantList{true}, false},
        {"plain bool", QVariant(true), false},
    };
}

}  // namespace

TEST(WindowChannelHandler, ArgumentShapesTimesMinimisedState) {
    for (const ArgCase& c : argCases()) {
        for (const bool minimized : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (minimized ? " minimised" : " shown"));
            FakePanel panel;
            panel.minimized = minimized;
            WindowChannelHandler handler([&] { return &panel; });

            const MethodResult r = call(handler, "raiseWithoutFocus", c.args);
            EXPECT_EQ(r.kind, MethodResult::Kind::success);
            EXPECT_FALSE(r.value.isValid()) << "the answer carries no value";

            if (c.onTop) {
                EXPECT_FALSE(panel.minimized) << "going on top de-minimises";
                EXPECT_EQ(panel.levelValue, PanelWindow::kFloatingLevel);
                EXPECT_EQ(panel.mask, kOtherStyleBits | PanelWindow::kNonActivatingBit);
                EXPECT_EQ(panel.behavior, PanelWindow::kOnTopCollectionBehavior);
                EXPECT_EQ(panel.frontOrders, 1);
            } else {
                EXPECT_EQ(panel.minimized, minimized) << "leaving the top never de-minimises";
                EXPECT_EQ(panel.levelValue, PanelWindow::kNormalLevel);
                EXPECT_EQ(panel.mask, kOtherStyleBits);
                EXPECT_EQ(panel.behavior, kNormalBehavior);
                // Leaving the top still orders a shown window front once, whereas going on top
                // does so for a minimised one as well, since that call de-minimises it.
                EXPECT_EQ(panel.frontOrders, minimized ? 0 : 1) << "a minimised window is not ordered front";
            }
        }
    }
}

TEST(WindowChannelHandler, OtherMethodNamesAreNotImplementedAndChangeNothing) {
    // Names must match exactly: case, a trailing space and the empty name all count as different.
    // The arguments would put the window on top if a name did match, and the panel starts
    // minimised so that a stray de-minimise shows.
    for (const QString method : {"RaiseWithoutFocus", "raisewithoutfocus", "raiseWithoutFocus ", "setOnTop", ""}) {
        SCOPED_TRACE(method.toStdString());
        FakePanel panel;
        panel.minimized = true;
        const FakePanel before = panel;
        WindowChannelHandler handler([&] { return &panel; });
        EXPECT_EQ(call(handler, method, QVariantMap{{"onTop", true}}).kind, MethodResult::Kind::notImplemented);
        EXPECT_TRUE(panel == before);
        EXPECT_EQ(panel.frontOrders, 0);
    }
}

TEST(WindowChannelHandler, RepeatedCallsSettleToTheSameState) {
    FakePanel once, twice;
    WindowChannelHandler h1([&] { return &once; });
    WindowChannelHandler h2([&] { return &twice; });
    const QVariantMap onTop{{"onTop", true}};
    call(h1, "raiseWithoutFocus", onTop);
    call(h2, "raiseWithoutFocus", onTop);
    // The second call finds the style bit set and the behaviour already replaced. Toggling the bit
    // instead of setting it would make the two panels differ here.
    call(h2, "raiseWithoutFocus", onTop);
    EXPECT_TRUE(once == twice);

    // And back: the remembered behaviour and the other style bits return.
    call(h2, "raiseWithoutFocus", QVariantMap{{"onTop", false}});
    EXPECT_EQ(twice.behavior, kNormalBehavior);
    EXPECT_EQ(twice.mask, kOtherStyleBits);
    EXPECT_EQ(twice.levelValue, PanelWindow::kNormalLevel);
}

TEST(WindowChannelHandler, AnswersNullOnceTheWindowIsGone) {
    WindowChannelHandler handler([]() -> PanelWindow* { return nullptr; });
    const MethodResult r = call(handler, "raiseWithoutFocus", QVariantMap{{"onTop", true}});
    EXPECT_EQ(r.kind, MethodResult::Kind::success);
    EXPECT_FALSE(r.value.isValid());
    // The method name is judged even without a window: an unknown one is still not implemented,
    // while the known one succeeds with no value.
    EXPECT_EQ(call(handler, "other", {}).kind, MethodResult::Kind::notImplemented);
}
