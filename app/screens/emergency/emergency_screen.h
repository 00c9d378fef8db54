#pragma once

// The one place from which a user sends an emergency page: the account's
// emergency buttons as a grid of large red buttons. The buttons saved on this
// device show at once and stay usable with the backend away; the fresh layout
// replaces them silently when it arrives.

#include "models/core/timestamp.h"
#include "models/layout/layout.h"
#include "platform/life_token.h"
#include "services/stores/layout_cache_store.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class SignalRPageService;
}

namespace corvane::widgets {
class BootSpinner;
class EmergencyBanner;
class EmergencyMessage;
}  // namespace corvane::widgets

namespace corvane::screens {

class EmergencyGrid;

class EmergencyScreen final : public QWidget {
    Q_OBJECT

public:
    EmergencyScreen(services::SignalRPageService& pageService, platform::PreferenceStore& prefs,
                    QWidget* parent = nullptr);
    ~EmergencyScreen() override;

    services::SignalRPageService* pageService() const;

    QCoro::Task<void> load(bool isRefresh = false);
    QCoro::Task<void> send(QString label);
    // The saved notice's text for a confirmation time (none: unknown).
    static QString savedNotice(const std::optional<models::Timestamp>& confirmedAt);

    bool loading() const { return _loading; }
    bool sending() const { return _sending; }
    bool showingCached() const { return _showingCached; }
    const std::optional<QString>& failed() const { return _failed; }
    const std::optional<models::Layout>& layout() const { return _layout; }
    EmergencyGrid* grid() const { return _grid; }
    // The shown body: "spinner", "failure", "empty" or "grid".
    QString bodyName() const;
    QString noticeText() const;

signals:
    // A load applied its result.
    void loadApplied();
    // A load finished: applied, or dropped because a newer one started or the screen went.
    void loadFinished(bool applied);
    void sendFinished(bool sent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> _restoreThenLoad();
    static QString _hhmm(const QDateTime& time);
    QList<models::LayoutItem> _buttons() const;
    void _refresh();

    QPointer<services::SignalRPageService> _pageService;
    bool _loading = true;
    bool _sending = false;
    std::optional<models::Layout> _layout;
    int _loadGeneration = 0;
    std::optional<QString> _failed;
    // The id of the failed page: a retry sends that same page again, never a second one.
    QString _failedSignalId;
    services::EmergencyLayoutCacheStore _cache;
    std::optional<services::CachedEmergencyLayout> _cached;
    bool _showingCached = false;
    // When the shown buttons were last confirmed by the backend.
    std::optional<models::Timestamp> _confirmedAt;

    widgets::EmergencyBanner* _banner = nullptr;
    QLabel* _notice = nullptr;
    QStackedWidget* _body = nullptr;
    widgets::BootSpinner* _spinner = nullptr;
    widgets::EmergencyMessage* _failure = nullptr;
    widgets::EmergencyMessage* _empty = nullptr;
    EmergencyGrid* _grid = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
