#include "screens/app_entry.h"

#include "platform/bounded_task.h"
#include "platform/credential_store.h"
#include "platform/http_in_flight.h"
#include "platform/last_work.h"
#include "platform/net_time.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/qt_display_list.h"
#include "platform/qt_window_control.h"
#include "platform/real_window_ops.h"
#include "platform/unawaited_task.h"
#include "platform/url/url_opener.h"
#include "platform/wake/screen_saver_wake_lock.h"
#include "screens/entry_log.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/cloud/backend_refusal.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/lan/lan_shared_ring.h"
#include "services/window/window_restore.h"
#include "services/window/window_service.h"

#include <corvane/engine_host.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLayout>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace corvane::screens {

namespace {

// The stores live in the frames, which may outlast the start-up when a bound runs out.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> settleSimpleMode(platform::PreferenceStore* prefs) {
    services::DeviceStore store(*prefs);
    co_await store.settleSimpleModeForExistingScreen();
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<models::ThemePack> readThemePack(platform::PreferenceStore* prefs) {
    services::ThemeStore store(*prefs);
    const models::ThemePack pack = co_await store.pack();
    co_return pack;
}

void warnLeft(const char* when, const platform::LastWork& work) {
    qCWarning(lcStartup).noquote() << when << work.running()
                                   << "left:" << work.runningNames().join(QStringLiteral(", "));
}

// A request its service aborted as it went resumes its caller only at a later turn of
// the loop, and the loop ends with the run: without those turns its frame, its client and
// the reply would be left behind. One still on its way gets its answer the same way.
bool settleRequests(const QDeadlineTimer& deadline) {
    constexpr std::chrono::milliseconds kLook{10};
    while (platform::httpRequestsInFlight() > 0 && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(kLook, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return platform::httpRequestsInFlight() == 0;
}

}  // namespace

// The bound covers the session's disposal (the commands' grace, then its drain) and the
// local network's close; a quit never hangs beyond it.
bool finishRun(QWidget* root, platform::LastWork& work, std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    if (!work.settleScreenWork(std::min(bound, kScreenWorkBound)))
        warnLeft("the work that needs the screens did not end in time:", work);
    delete root;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
    const bool settled = work.settle(left);
    if (!settled) warnLeft("the last work of the screens did not end in time:", work);
    if (!settleRequests(deadline))
        qCWarning(lcStartup).noquote() << "requests still on their way at the end of the run:"
                                       << platform::httpRequestsInFlight();
    return settled;
}

QCoro::Task<models::ThemePack> runStartup(StartupSteps steps) {
    if (steps.restoreWindow) co_await steps.restoreWindow();
    if (steps.settleSimpleMode) {
        try {
            // Left to finish on its own when it runs longer.
            co_await platform::boundedBy(steps.settleSimpleMode(), steps.bound, QStringLiteral("settleSimpleMode"));
        } catch (const std::exception& e) {
            qCInfo(lcStartup).noquote() << "simple mode not settled in time:" << e.what();
        }
    }
    models::ThemePack pack = models::ThemePack::classicDim;
    if (steps.readThemePack) {
        try {
            pack = co_await platform::boundedBy(steps.readThemePack(), steps.bound, QStringLiteral("theme pack read"));
        } catch (const std::exception& e) {
            qCInfo(lcStartup).noquote() << "theme pack not read, starting in classicDim:" << e.what();
        }
    }
    co_return pack;
}

AppEntry::AppEntry(engine::EngineHost& host, AppEntryOptions options)
    : QObject(host.rootContainer()),
      _host(&host),
      _lastWork(std::make_unique<platform::LastWork>()),
      _options(std::move(options)) {
    auto* prefs = qobject_cast<platform::PreferenceStore*>(host.service(QStringLiteral("preferences")));
    if (!prefs) {
        qCWarning(lcStartup) << "no preference store registered; this run keeps its settings in memory";
        prefs = new platform::MemoryPreferenceStore(this);
    }
    auto* control = qobject_cast<platform::QtWindowControl*>(
        host.service(QString::fromLatin1(platform::QtWindowControl::kServiceName)));
    auto* displays = qobject_cast<platform::QtDisplayList*>(
        host.service(QString::fromLatin1(platform::QtDisplayList::kServiceName)));
    _windowOps = std::make_unique<platform::RealWindowOps>(control, displays,
                                                           host.channel(QString::fromLatin1(engine::kWindowChannel)));
    _window = std::make_unique<services::WindowService>(*_windowOps, *prefs);
    _services = AppServices{};
    _services.preferences = prefs;
    _services.window = _window.get();
    _services.host = &host;
    // The session's stores and clients, one each for the run.
    _credentials = std::make_unique<platform::KeychainCredentialStore>();
    _account = std::make_unique<services::AccountCurrent>();
    _lanRing = std::make_unique<services::LanSharedRing>();
    _refusal = std::make_unique<services::BackendRefusal>();
    _services.netTime = std::make_shared<platform::NetTime>();
    _refresher = std::make_unique<services::TokenRefresher>(*_credentials, *prefs, _services.netTime);
    _urlOpener = std::make_unique<platform::DesktopUrlOpener>();
    _services.wakeLock = std::make_shared<platform::ScreenSaverWakeLock>();
    _services.credentials = _credentials.get();
    _services.account = _account.get();
    _services.lanRing = _lanRing.get();
    _services.refresher = _refresher.get();
    _services.refusal = _refusal.get();
    _services.urlOpener = _urlOpener.get();
    _services.lastWork = _lastWork.get();
    // The host's native services (the preferences among them) go with its container,
    // before this entry: the screens must go first, while the loop still runs.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppEntry::finish);
}

AppEntry::~AppEntry() {
    _life.end();
    // The root and its screens hold the services; they go first.
    delete _root.data();
}

void AppEntry::finish() {
    // A start-up still on its way makes no root after the run ended (the loop the
    // last work gets would let it go on).
    _life.end();
    finishRun(_root.data(), *_lastWork);
}

QCoro::Task<void> AppEntry::run() {
    const platform::LifeWatch life = _life.watch();
    platform::PreferenceStore* prefs = _services.preferences;
    services::WindowService* window = _window.get();
    StartupSteps steps;
    steps.restoreWindow = [window] { return services::initAndRestoreWindow(*window); };
    steps.settleSimpleMode = _options.settleSimpleMode;
    if (!steps.settleSimpleMode) steps.settleSimpleMode = [prefs] { return settleSimpleMode(prefs); };
    steps.readThemePack = _options.readThemePack;
    if (!steps.readThemePack) steps.readThemePack = [prefs] { return readThemePack(prefs); };
    if (_options.startupBound) steps.bound = *_options.startupBound;
    const models::ThemePack pack = co_await runStartup(std::move(steps));
    if (!life.alive()) co_return;
    QWidget* container = _host->rootContainer();
    if (!container) co_return;
    auto* layout = container->layout() ? container->layout() : new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    _root = new CorvDemoApp(pack, _services, {}, container);
    layout->addWidget(_root);
    _root->show();
    emit rootShown(_root);
}

AppEntry* startApplication(engine::EngineHost& host, AppEntryOptions options) {
    if (!host.rootContainer()) return nullptr;
    auto* entry = new AppEntry(host, std::move(options));
    platform::startUnawaited(entry->run(), QStringLiteral("app entry: run"));
    return entry;
}

}  // namespace corvane::screens
