#pragma once

// The diagnostics screen of one computer: one coloured sentence on whether it
// can receive pages, and below it the figures a support person asks for. It
// reads the page service's connection bookkeeping, the diagnostic log and the
// transport's peers, and changes none of them.

#include "platform/life_token.h"
#include "screens/network_health/health_snapshot.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_connection_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QListWidget;
class QVBoxLayout;

namespace corvane::platform {
class Clipboard;
class PreferenceStore;
}  // namespace corvane::platform
namespace corvane::services {
class LanSharedRing;
class LanTransport;
class SignalRPageService;
}  // namespace corvane::services
namespace corvane::widgets {
class AdminCard;
class CorvButton;
class InfoRow;
class PaintedChart;
class ThemedLabel;
}  // namespace corvane::widgets

namespace corvane::screens {

class VerdictBlock;

struct NetworkHealthDeps {
    // The device's options and the refused-signal record; null: the LAN option reads as on, no refusals.
    platform::PreferenceStore* prefs = nullptr;
    // Null: the system clipboard.
    platform::Clipboard* clipboard = nullptr;
    // The keys held on this computer; null: none.
    const services::LanSharedRing* keyRing = nullptr;
    // Local time; null: the wall clock.
    std::function<QDateTime()> clock;
    // The peers as the transport sees them; null: read from the transport. Set, the
    // screen shows a LAN path even without a transport.
    std::function<LanSnapshot()> peerView;
};

class NetworkHealthScreen final : public QWidget {
    Q_OBJECT

public:
    NetworkHealthScreen(services::SignalRPageService& pageService, services::PageConnectionState stateAtOpening,
                        services::LanTransport* lan, NetworkHealthDeps deps = {}, QWidget* parent = nullptr);
    ~NetworkHealthScreen() override;

    services::SignalRPageService& pageService() const { return _service; }
    services::PageConnectionState stateAtOpening() const { return _initialState; }
    services::LanTransport* lan() const { return _transport; }

    // What the screen shows now, read afresh.
    HealthSnapshot snapshot() const;
    LanSnapshot lanSnapshot() const;
    QString buildReport() const { return screens::buildReport(snapshot()); }
    bool scanning() const { return _scanning; }

    void refresh();
    QCoro::Task<void> copy();

signals:
    // A step that waited has finished (tests wait on these).
    void refusalsLoaded();
    void lanOptionLoaded();
    void reportCopied(bool ok);
    void scanFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> _scanForPeers();
    void _buildLayout();
    void _subscribe();
    void _readPeers();
    void _takePeers();
    QCoro::Task<void> _loadRefusals();
    QCoro::Task<void> _loadLanOption();
    void _redraw();
    void _redrawRefusals();
    void _redrawLan();
    void _redrawLog();
    std::optional<std::chrono::milliseconds> _offlineFor() const;

    services::SignalRPageService& _service;
    services::PageConnectionState _initialState;
    QPointer<services::LanTransport> _transport;
    bool _hasTransport;
    NetworkHealthDeps _deps;
    std::unique_ptr<platform::Clipboard> _ownClipboard;

    services::PageConnectionState _connState;
    int _level = 0;
    bool _longOutage = false;
    QList<services::DiagnosticLogEntry> _heldEntries;
    services::RefusalRecord _refusals;
    QList<services::LanPeer> _peers;
    QSet<QString> _connected;
    QSet<QString> _untrusted;
    int _otherKeyFrames = 0;
    bool _inboundNeverAccepted = false;
    bool _lanOffOnDevice = false;
    bool _scanning = false;
    QDateTime _now;

    VerdictBlock* _verdict = nullptr;
    widgets::PaintedChart* _episodeChart = nullptr;
    widgets::PaintedChart* _categoryChart = nullptr;
    std::array<int, 12> _episodeCounts{};
    QList<QPair<QString, int>> _categoryCounts;
    QList<widgets::InfoRow*> _connectionRows;
    QList<widgets::InfoRow*> _identityRows;
    QList<widgets::InfoRow*> _diagnosticRows;
    QList<widgets::InfoRow*> _refusalRows;
    QWidget* _refusalList = nullptr;
    QVBoxLayout* _refusalListLayout = nullptr;
    widgets::AdminCard* _lanCard = nullptr;
    QWidget* _lanBody = nullptr;
    widgets::CorvButton* _scanButton = nullptr;
    widgets::AdminCard* _logCard = nullptr;
    QListWidget* _logList = nullptr;
    widgets::ThemedLabel* _logEmpty = nullptr;
    // Answers apply while the screen lives; notes only while it is shown.
    platform::LifeToken _life;
};

}  // namespace corvane::screens
