#pragma once

// The facts about this device and build that the backend is told, gathered once
// per page service and then kept.

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

class DeviceTelemetry : public QObject {
    Q_OBJECT

public:
    template <typename T>
    using Reader = std::function<QCoro::Task<T>()>;
    using AppInfo = QMap<QString, QString>;  // "version", "build"

    // Fixed word naming the client's UI toolkit, sent as "src".
    static constexpr const char* kSource = "qt";

    // An empty reader takes the platform's default. A reader fails by throwing;
    // each is asked inside its own guard.
    explicit DeviceTelemetry(Reader<QString> osName = {}, Reader<QString> osVersion = {},
                             Reader<QString> localeTag = {}, Reader<std::optional<double>> shortestSideDp = {},
                             Reader<AppInfo> appInfo = {}, QObject* parent = nullptr);

    // The gathered map; gathered at most once at a time, then cached. Never fails.
    QCoro::Task<nlohmann::ordered_json> gather();

    // "macos"/"linux" 9, "windows" 1, "ios" 4, "android" 6 below 600 logical
    // pixels and 5 otherwise, anything else 0.
    static int computeAppType(const QString& os, std::optional<double> shortestSideDp);

Q_SIGNALS:
    // Carries nothing useful: QCoro 0.8 trips UBSan on a signal without arguments.
    void gathered(bool ok);

private:
    QCoro::Task<nlohmann::ordered_json> _gather();

    Reader<QString> _osName;
    Reader<QString> _osVersion;
    Reader<QString> _localeTag;
    Reader<std::optional<double>> _shortestSideDp;
    Reader<AppInfo> _appInfo;
    std::optional<nlohmann::ordered_json> _cached;
    bool _pending = false;
};

}  // namespace corvane::services
