#include "screens/app_entry.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/qt_window_control.h"
#include "screens/corv_demo_app.h"
#include "screens/entry/boot_screen.h"
#include "services/window/window_service.h"
#include "ui/navigator.h"

#include <corvane/engine_host.h>

#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QWindow>

using namespace std::chrono_literals;
using corvane::models::ThemePack;
using corvane::platform::MemoryPreferenceStore;
using namespace corvane::screens;

namespace {

class FakeHost final : public corvane::engine::EngineHost {
public:
    QWidget window;
    QWidget* root = new QWidget(&window);
    QHash<QString, QPointer<QObject>> services;

    QWidget* rootContainer() override { return root; }
    corvane::engine::MethodChannel* channel(const QString&) override { return nullptr; }
    void registerService(const QString& name, QObject* service) override { services.insert(name, service); }
    QObject* service(const QString& name) const override { return services.value(name); }
};

// Holds a step until the test opens it, so "late" means after the bound, whatever the clock.
class Gate final : public QObject {
    Q_OBJECT
public:
    // Opens the gate and waits until the step held by it went on.
    bool open() {
        QSignalSpy passed(this, &Gate::passed);
        emit opened();
        return corvane::testing::waitForCount(passed, 1);
    }
    void pass() { emit passed(); }
signals:
    void opened();
    void passed();
};

QCoro::Task<ThemePack> answerWhenOpen(Gate* gate, ThemePack pack) {
    auto opened = qCoro(gate, &Gate::opened);
    co_await opened;
    gate->pass();
    co_return pack;
}

QCoro::Task<ThemePack> answerNow(ThemePack pack) { co_return pack; }

QCoro::Task<void> settleWhenOpen(Gate* gate, bool* done) {
    auto opened = qCoro(gate, &Gate::opened);
    co_await opened;
    *done = true;
    gate->pass();
}

}  // namespace

TEST(AppEntry, ShowsTheRootWithItsHomeFromAFakeHost) {
    FakeHost host;
    host.window.winId();
    auto* prefs = new MemoryPreferenceStore(host.root);
    ASSERT_TRUE(prefs->writeText(QStringLiteral("theme_pack_v1"), QStringLiteral("spaDim")));
    host.registerService(QStringLiteral("preferences"), prefs);
    host.registerService(QStringLiteral("window_control"),
                         new corvane::platform::QtWindowControl(host.window.windowHandle(), host.root, &host.window));

    AppEntry* entry = startApplication(host);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return entry->root() != nullptr; }));
    CorvDemoApp* root = entry->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->pack(), ThemePack::spaDim);
    // The home is the boot screen (it may already be on its way to the login screen).
    EXPECT_NE(host.root->findChild<corvane::screens::BootScreen*>(), nullptr);
    ASSERT_NE(root->navigator(), nullptr);
    EXPECT_EQ(root->navigator()->depth(), 1);
    // One messenger for the window, reached from the home screen.
    ASSERT_NE(root->messenger(), nullptr);
    EXPECT_EQ(corvane::ui::SnackBarMessenger::of(root->navigator()->current()), root->messenger());
    EXPECT_TRUE(entry->services().window->windowState().isSettledIn(corvane::services::WindowMode::normal));

    // The ready sequence names the window once it is ready.
    ASSERT_TRUE(
        corvane::testing::waitUntil([&] { return host.window.windowHandle()->title() == QLatin1String("Corvane"); }));
    EXPECT_EQ(host.window.windowHandle()->title(), QStringLiteral("Corvane"));
    // The platform applies the start size a little later.
    corvane::testing::waitUntil([&] { return host.window.windowHandle()->frameGeometry().width() == 1280; });
    EXPECT_EQ(host.window.windowHandle()->frameGeometry().size(), QSize(1280, 800));
    EXPECT_EQ(host.window.frameGeometry().size(), QSize(1280, 800));
}

TEST(AppEntry, AStalledThemeReadStillShowsTheHomeInClassicDim) {
    FakeHost host;
    auto* prefs = new MemoryPreferenceStore(host.root);
    host.registerService(QStringLiteral("preferences"), prefs);
    Gate theme;
    AppEntryOptions options;
    options.readThemePack = [&theme] { return answerWhenOpen(&theme, ThemePack::spaDaylight); };
    options.startupBound = 20ms;
    AppEntry* entry = startApplication(host, options);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return entry->root() != nullptr; }));
    EXPECT_EQ(entry->root()->pack(), ThemePack::classicDim);
    // The late answer changes nothing for this run.
    ASSERT_TRUE(theme.open());
    EXPECT_EQ(entry->root()->pack(), ThemePack::classicDim);
}

// A quit in the first moments: the start-up still settles when the run ends, and its
// later steps make no root (the last work's loop would otherwise let them).
TEST(AppEntry, AStartUpStepAfterTheRunEndedMakesNothing) {
    FakeHost host;
    auto* prefs = new MemoryPreferenceStore(host.root);
    host.registerService(QStringLiteral("preferences"), prefs);
    Gate settle;
    bool settled = false;
    AppEntryOptions options;
    options.settleSimpleMode = [&settle, &settled] { return settleWhenOpen(&settle, &settled); };
    options.readThemePack = [] { return answerNow(ThemePack::spaDaylight); };
    // Longer than any test: the settle ends when the gate opens, not by its bound.
    options.startupBound = std::chrono::minutes(5);
    AppEntry* entry = startApplication(host, options);
    ASSERT_NE(entry, nullptr);
    QSignalSpy shown(entry, &AppEntry::rootShown);

    entry->finish();
    ASSERT_TRUE(settle.open());
    EXPECT_TRUE(settled);
    EXPECT_TRUE(corvane::testing::settle());
    EXPECT_EQ(shown.size(), 0);
    EXPECT_EQ(entry->root(), nullptr);
    EXPECT_EQ(host.root->findChild<CorvDemoApp*>(), nullptr);
    EXPECT_EQ(host.root->findChild<corvane::screens::BootScreen*>(), nullptr);
}

TEST(AppStartup, EachBoundedStepGivesUpAfterItsBound) {
    struct Case {
        const char* name;
        bool themeLate;
        ThemePack expected;
    };
    const Case cases[] = {
        {"answers in time", false, ThemePack::spaDaylight},
        {"answers late", true, ThemePack::classicDim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList order;
        bool settled = false;
        Gate settle;
        Gate theme;
        StartupSteps steps;
        steps.bound = 20ms;
        steps.restoreWindow = [&order]() -> QCoro::Task<void> {
            order << "restore";
            co_return;
        };
        steps.settleSimpleMode = [&order, &settle, &settled] {
            order << "settle";
            return settleWhenOpen(&settle, &settled);
        };
        steps.readThemePack = [&order, &theme, c]() -> QCoro::Task<ThemePack> {
            order << "theme";
            if (c.themeLate) return answerWhenOpen(&theme, ThemePack::spaDaylight);
            return answerNow(ThemePack::spaDaylight);
        };
        EXPECT_EQ(corvane::testing::awaitTask(runStartup(std::move(steps))), c.expected);
        EXPECT_EQ(order, (QStringList{"restore", "settle", "theme"}));
        // A settle that ran past its bound still finishes on its own.
        EXPECT_FALSE(settled);
        EXPECT_TRUE(settle.open());
        EXPECT_TRUE(settled);
        if (c.themeLate) {
            EXPECT_TRUE(theme.open());
        }
    }
}

TEST(CorvDemoApp, SwitchingThePackWritesOnlyWhatChanged) {
    struct Case {
        const char* name;
        ThemePack from;
        ThemePack to;
        QStringList writes;
        bool rebuilt;
    };
    const Case cases[] = {
        {"same pack: nothing", ThemePack::spaDim, ThemePack::spaDim, {}, false},
        {"other family: theme and sound",
         ThemePack::classicDaylight,
         ThemePack::spaDim,
         {"set theme_pack_v1", "set sound_pack_v1"},
         true},
        {"same family: theme only", ThemePack::spaDim, ThemePack::spaDaylight, {"set theme_pack_v1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferenceStore prefs;
        AppServices services;
        services.preferences = &prefs;
        CorvDemoApp app(c.from, services);
        QSignalSpy rebuilt(&app, &CorvDemoApp::rebuilt);
        // Screens switch it through the theme scope.
        app.themeScope()->setPack()(c.to);
        EXPECT_EQ(app.pack(), c.to);
        EXPECT_EQ(rebuilt.size(), c.rebuilt ? 1 : 0);
        EXPECT_EQ(prefs.writeLog(), c.writes);
    }
}

// What the run keeps across sessions reaches the home through the services it is made with.
TEST(CorvDemoApp, TheHomeIsGivenTheRootsMessengerAndEmergencyCarry) {
    AppServices given;
    CorvDemoApp app(ThemePack::classicDim, AppServices{},
                    [&given](const AppServices& services, const BootConnectSettings&, QWidget* parent) {
                        given = services;
                        return new QWidget(parent);
                    });
    ASSERT_NE(app.emergencyCarry(), nullptr);
    EXPECT_EQ(given.emergencyCarry, app.emergencyCarry());
    EXPECT_EQ(given.messenger, app.messenger());
}

#include "app_entry_test.moc"
