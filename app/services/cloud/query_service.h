#pragma once

#include "models/core/json_read.h"
#include "models/layout/layout.h"
#include "models/signals/channel_item.h"
#include "models/signals/seeded_signal.h"
#include "platform/json_http.h"
#include "services/cloud/layout_read.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace corvane::services {

class BackendRefusal;

// The answer of "QueryDevice".
struct DevicePreferences {
    QString layoutId;
    bool muteAllSoundsOnDevice = false;
    bool useDeviceLayout = false;
    bool operator==(const DevicePreferences&) const = default;
};

// Reads the office's shared data from the backend's query endpoint. No operation
// throws: every failure gives the operation's empty result and a console line.
class QueryService {
public:
    // Every query gives up after this long; the two the backend sets no bound for
    // get the same, so a hung backend never holds a caller forever.
    static constexpr std::chrono::milliseconds kTimeout{10000};

    // `apiBase` is the API host; queries go to its "/query".
    QueryService(const QUrl& apiBase, platform::HttpClientPtr client, BackendRefusal* refusal);

    // The layout, or nothing when it could not be read or the backend does not hold it.
    QCoro::Task<std::optional<models::Layout>> queryLayout(QString accessToken, QString layoutId);
    // The same, telling an unanswered read (or an answer other than 200 and 404)
    // from a layout the backend does not know.
    QCoro::Task<LayoutRead> queryLayoutChecked(QString accessToken, QString layoutId);
    QCoro::Task<QList<models::Layout>> queryLayouts(QString accountId, QString accessToken);
    QCoro::Task<QList<models::ChannelItem>> channelItems(QString accountId, QString accessToken);
    // `sinceSeconds`: only pages the backend received that many seconds before its now; 0: any age.
    QCoro::Task<QList<models::SeededSignal>> querySignalList(QString accountId, QString channelId, int numberOfSignals,
                                                             QString accessToken, QString tenant,
                                                             qint64 sinceSeconds = 0);
    // The same question, telling a failure (none: no answer, not 200, not JSON) from an
    // empty answer, with the backend's clock as it answered when it says.
    QCoro::Task<std::optional<models::SignalListAnswer>> querySignalWindow(QString accountId, QString channelId,
                                                                           int numberOfSignals, QString accessToken,
                                                                           QString tenant, qint64 sinceSeconds);
    QCoro::Task<QString> deviceName(QString accountId, QString deviceId, QString accessToken, QString tenant);
    QCoro::Task<std::optional<DevicePreferences>> device(QString accountId, QString deviceId, QString accessToken,
                                                         QString tenant);

    const QUrl& endpoint() const { return _endpoint; }

private:
    // The backend's answer for a layout it does not hold.
    static constexpr int kLayoutNotFound = 404;

    // What a query brought back: the backend's status (0 when it did not answer) and the
    // decoded body of a 200. Every other outcome has its console line written, except the
    // status `expected`, which the caller reads as an answer.
    struct Reply {
        int status = 0;
        std::optional<models::Json> json;
    };
    QCoro::Task<Reply> _exchange(const char* operation, models::Json message, QString accessToken, int expected = 0);
    // The decoded answer of a 200, or nothing (with the console line written).
    QCoro::Task<std::optional<models::Json>> _post(const char* operation, models::Json message, QString accessToken);

    QUrl _endpoint;
    platform::HttpClientPtr _client;
    BackendRefusal* _refusal;
};

}  // namespace corvane::services
