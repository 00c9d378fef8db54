#pragma once

// The main screen's side of the compact panel: it prepares the panel's rows
// from the signal store and the acknowledgement attempts, refreshes them when
// the store changes, wires the full, "Open to send", drag and emergency
// actions to the desktop intents, and opens the emergency screen from the panel.

#include "platform/life_token.h"
#include "screens/main/desktop/compact_rows.h"
#include "widgets/compact_panel.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::services {
class SignalStore;
}

namespace corvane::screens {

class DesktopIntents;

struct CompactPanelHostDeps {
    services::SignalStore* store = nullptr;  // refreshes the panel on every change
    DesktopIntents* desktop = nullptr;
    std::function<CompactRowInputs()> rowInputs;
    std::function<widgets::CompactStatus()> status;
    std::function<bool()> soundLocked;
    std::function<bool()> emergencyHidden;
    // An emergency page is incoming: the takeover shows instead of the emergency screen.
    std::function<bool()> emergencyIncoming;
    std::function<QCoro::Task<void>()> pushEmergencyScreen;
    // Starts the system move of the window (the panel's header drag).
    std::function<void()> startDragging;
    QColor badColour = QColor(0xD3, 0x2F, 0x2F);
};

class CompactPanelHost final : public QWidget {
    Q_OBJECT

public:
    explicit CompactPanelHost(CompactPanelHostDeps deps, QWidget* parent = nullptr);

    widgets::CompactPanel* panel() const { return _panel; }
    // Recomputes every row.
    void refresh();
    QCoro::Task<void> openPanelEmergency();

protected:
    // The panel is the whole window in mini mode: it stands on its own background.
    void paintEvent(QPaintEvent* event) override;

private:
    CompactPanelHostDeps _deps;
    widgets::CompactPanel* _panel;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
