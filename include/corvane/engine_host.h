#pragma once

// The whole interface between the runner and the application library.
// Header-only and abstract: each side implements its half, values cross by copy.

#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

namespace corvane::engine {

// The answer to one method call on a channel.
struct MethodResult {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::notImplemented;
    QVariant value;   // success only
    QString code;     // error only
    QString message;  // error only

    static MethodResult success(QVariant v = {}) { return {Kind::success, std::move(v), {}, {}}; }
    static MethodResult error(QString c, QString m) { return {Kind::error, {}, std::move(c), std::move(m)}; }
    static MethodResult notImplemented() { return {}; }
};

using MethodReply = std::function<void(const MethodResult&)>;

// A named channel between the application code and the runner.
class MethodChannel {
public:
    virtual ~MethodChannel() = default;
    // The reply is called exactly once, possibly before this returns.
    virtual void invokeMethod(const QString& method, const QVariant& arguments, MethodReply reply) = 0;
};

// What the runner offers the application: the container it fills, the channels it
// serves, and the native services the library's registrars put in.
class EngineHost {
public:
    virtual ~EngineHost() = default;
    virtual QWidget* rootContainer() = 0;
    // Null when no such channel is served.
    virtual MethodChannel* channel(const QString& name) = 0;
    // The host keeps a weak reference; the service's owner is its QObject parent.
    virtual void registerService(const QString& name, QObject* service) = 0;
    virtual QObject* service(const QString& name) const = 0;
};

// Entry points the library exports, resolved by name with QLibrary.
using AppMainFn = int (*)(EngineHost*);
using RegistrarFn = void (*)(EngineHost*);

inline constexpr const char* kAppMainSymbol = "corvane_app_main";
inline constexpr const char* kWindowChannel = "corvane/window";

// Registrars in the order the runner calls them.
inline constexpr const char* kRegistrarSymbols[] = {
    "corvane_register_audio_playback", "corvane_register_device_info", "corvane_register_file_chooser",
    "corvane_register_notifications",  "corvane_register_app_version", "corvane_register_displays",
    "corvane_register_preferences",    "corvane_register_url_opener",  "corvane_register_wake_lock",
    "corvane_register_window_control",
};

}  // namespace corvane::engine
