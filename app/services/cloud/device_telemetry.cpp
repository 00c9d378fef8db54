/*
 * Collects the facts about device and build into one JSON map, tolerating missing answers. gather
 * hands out the cached map, waits for a run already under way, or starts one through _gather. That
 * run asks the readers one after another inside guarded, so a throwing reader costs its own answer
 * and a log line instead of the whole map. The operating system is settled before the app type,
 * which is worked out from it and, on android alone, from the screen size.
 */
#include "services/cloud/device_telemetry.h"

#include "services/app/app_info.h"
#include "services/cloud/query_log.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QScreen>
#include <QSysInfo>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace corvane::services {

namespace {

using Json = nlohmann::ordered_json;

QString typeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must be released with free,
    // not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // Falls back to the mangled name, so a log line still names a type when demangling fails.
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

void logFailure(const char* reader, const QString& type, const QString& message) {
    qCWarning(lcTelemetry).noquote()
        << QStringLiteral("DeviceTelemetry: %1 failed (%2): %3").arg(QLatin1String(reader), type, message);
}

// Asks one reader; a failure leaves the answer out and logs one line.
template <typename T>
QCoro::Task<std::optional<T>> guarded(const char* name, const DeviceTelemetry::Reader<T>& reader) {
    // The await has to stay inside the try: an exception from a coroutine reader surfaces when its
    // task is awaited.
    try {
        T got = co_await reader();
        co_return std::optional<T>(std::move(got));
    } catch (const std::exception& e) {
        logFailure(name, typeName(typeid(e)), QString::fromUtf8(e.what()));
    } catch (...) {
        logFailure(name, QStringLiteral("unknown"), QStringLiteral("unknown failure"));
    }
    co_return std::nullopt;
}

QCoro::Task<QString> defaultOsName() {
#if defined(Q_OS_MACOS)
    co_return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    co_return QStringLiteral("linux");
#elif defined(Q_OS_WIN)
    co_return QStringLiteral("windows");
#else
    co_return QSysInfo::kernelType().toLower();
#endif
}

QCoro::Task<QString> defaultOsVersion() { co_return QSysInfo::prettyProductName(); }

// The primary locale as a BCP 47 tag such as "de-DE"; the C locale reads as "en".
QCoro::Task<QString> defaultLocaleTag() {
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) co_return QLocale::c().bcp47Name();
    QString tag = locale.name();
    co_return tag.replace(QLatin1Char('_'), QLatin1Char('-'));
}

QCoro::Task<std::optional<double>> defaultShortestSideDp() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the answer is none, which computeAppType handles like a side of 600 or more.
    if (!screen) co_return std::nullopt;
    const QSize size = screen->size();  // already in logical pixels
    co_return std::round(static_cast<double>(std::min(size.width(), size.height())));
}

QCoro::Task<DeviceTelemetry::AppInfo> defaultAppInfoReader() { co_return defaultAppInfo(); }

}  // namespace

// Each empty reader is replaced here, so _gather can call all five without testing them.
DeviceTelemetry::DeviceTelemetry(Reader<QString> osName, Reader<QString> osVersion, Reader<QString> localeTag,
                                 Reader<std::optional<double>> shortestSideDp, Reader<AppInfo> appInfo, QObject* parent)
    : QObject(parent),
      _osName(osName ? std::move(osName) : Reader<QString>(defaultOsName)),
      _osVersion(osVersion ? std::move(osVersion) : Reader<QString>(defaultOsVersion)),
      _localeTag(localeTag ? std::move(localeTag) : Reader<QString>(defaultLocaleTag)),
      _shortestSideDp(shortestSideDp ? std::move(shortestSideDp)
                                     : Reader<std::optional<double>>(defaultShortestSideDp)),
      _appInfo(appInfo ? std::move(appInfo) : Reader<AppInfo>(defaultAppInfoReader)) {}

// On android 599 gives 6, while 600 or an unknown side gives 5.
int DeviceTelemetry::computeAppType(const QString& os, std::optional<double> shortestSideDp) {
    if (os == QLatin1String("macos") || os == QLatin1String("linux")) return 9;
    if (os == QLatin1String("windows")) return 1;
    if (os == QLatin1String("ios")) return 4;
    if (os == QLatin1String("android")) return shortestSideDp && *shortestSideDp < 600 ? 6 : 5;
    return 0;
}

QCoro::Task<Json> DeviceTelemetry::gather() {
    if (_cached) {
        // Copied first: co_return of a non-local moves it out of its owner.
        Json kept = *_cached;
        co_return kept;
    }
    // _pending is set with no await after these checks, so a second caller on the same thread
    // cannot start its own run.
    if (_pending) {
        // Share the gather under way.
        co_await qCoro(this, &DeviceTelemetry::gathered);
        co_return _cached.value_or(Json::object());
    }
    _pending = true;
    Json map = co_await _gather();
    // The cache is filled before the signal, because callers waiting in gather read _cached as
    // soon as they resume.
    _cached = map;
    _pending = false;
    Q_EMIT gathered(true);
    co_return map;
}

QCoro::Task<Json> DeviceTelemetry::_gather() {
    Json map = Json::object();
    map["v"] = 1;
    map["src"] = kSource;

    const auto info = co_await guarded<AppInfo>("appInfo", _appInfo);
    // A failed reader and a map without the key both end as an empty string, and the entry is then
    // left out.
    const QString version = info ? info->value(QStringLiteral("version")) : QString();
    const QString build = info ? info->value(QStringLiteral("build")) : QString();
    if (!version.isEmpty()) map["appVersion"] = version.toStdString();
    if (!build.isEmpty()) map["build"] = build.toStdString();

    const auto locale = co_await guarded<QString>("locale", _localeTag);
    if (locale && !locale->isEmpty()) map["locale"] = locale->toStdString();

    const auto os = co_await guarded<QString>("osName", _osName);
    // Unlike the optional entries, "os" is sent even when its reader fails; "unknown" then leads
    // to app type 0.
    const QString osWord = os ? *os : QStringLiteral("unknown");
    map["os"] = osWord.toStdString();

    const auto osVersion = co_await guarded<QString>("osVersion", _osVersion);
    if (osVersion && !osVersion->isEmpty()) map["osVersion"] = osVersion->toStdString();

    std::optional<double> shortestSide;
    if (osWord == QLatin1String("android")) {
        const auto measured = co_await guarded<std::optional<double>>("shortestSideDp", _shortestSideDp);
        // Two optionals are nested here: the outer is empty when the reader threw, the inner when
        // it found no screen. Both leave shortestSide empty.
        if (measured) shortestSide = *measured;
    }
    map["appType"] = computeAppType(osWord, shortestSide);
    co_return map;
}

}  // namespace corvane::services
