#pragma once

// What the user wants the desktop window to be (full, the compact panel, full
// to send from the panel, full for an emergency from the panel), how a choice is
// applied and saved, restored at start, and how an emergency and a send from
// the panel return to it. The window's mode itself belongs to the window service.

#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/task_chain.h"
#include "services/window/desktop_window_state.h"
#include "services/window/window_mode.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class WindowService;
}
namespace corvane::ui {
class SnackBarMessenger;
}

namespace corvane::screens {

struct FullDesktop {
    bool operator==(const FullDesktop&) const = default;
};
struct PanelDesktop {
    bool operator==(const PanelDesktop&) const = default;
};
struct SendingFromPanel {
    bool operator==(const SendingFromPanel&) const = default;
};
struct EmergencyReturningToPanel {
    QString signalId;
    bool operator==(const EmergencyReturningToPanel&) const = default;
};
using DesktopIntent = std::variant<FullDesktop, PanelDesktop, SendingFromPanel, EmergencyReturningToPanel>;

struct DesktopIntentsDeps {
    services::WindowService* window = nullptr;
    platform::PreferenceStore* prefs = nullptr;
    ui::SnackBarMessenger* messenger = nullptr;
    // The touch look has no panel: every operation does nothing.
    bool touchLook = false;
    // The emergency page now incoming, if any.
    std::function<std::optional<models::NotifySignalBroadcasted>()> incomingEmergency;
};

class DesktopIntents final : public QObject {
    Q_OBJECT

public:
    static const QString kChangeFailedNote;  // "Window change failed. Use Full to retry."
    static const QString kChangeFailedBar;   // "Could not change the window size. Try Mini again."
    static const QString kSaveFailed;        // "Window choice could not be saved."
    static constexpr std::chrono::milliseconds kNoteDuration{4000};
    static constexpr std::chrono::milliseconds kShowAndFocusBound{2000};

    explicit DesktopIntents(DesktopIntentsDeps deps, QObject* parent = nullptr);
    ~DesktopIntents() override;

    const DesktopIntent& intent() const { return _desktopIntent; }
    int generation() const { return _desktopGen; }
    const std::optional<QString>& panelNote() const { return _panelNote; }
    bool isDesktop() const { return !_deps.touchLook; }
    bool showsPanel() const;

    QCoro::Task<void> toggleMiniWindow();
    QCoro::Task<bool> chooseDesktopMode(services::WindowMode mode, std::optional<DesktopIntent> intent = std::nullopt);
    QCoro::Task<void> persistDesktopIntent(int generation);
    QCoro::Task<void> applyMiniWindow();
    QCoro::Task<void> suspendMiniForEmergency(models::NotifySignalBroadcasted page);
    QCoro::Task<void> resumeMiniAfterEmergency(models::NotifySignalBroadcasted page);
    QCoro::Task<void> resumeMiniAfterSend();
    // Leaving the screen: later steps of earlier changes do nothing, the window goes back to normal.
    QCoro::Task<void> dispose();
    // The same without the window change, for an owner that makes it itself.
    void stop() {
        _disposed = true;
        ++_desktopGen;
    }

signals:
    // The intent, the panel note or the panel's showing changed.
    void changed();
    // The panel began showing: bars of the full window must not follow into it.
    void panelEntered();

private:
    void _onWindowStateChanged(const services::DesktopWindowState& state);
    void _setIntent(DesktopIntent intent);
    void _setNote(std::optional<QString> note);
    void _showBar(const QString& text);

    DesktopIntentsDeps _deps;
    DesktopIntent _desktopIntent = FullDesktop{};
    int _desktopGen = 0;
    platform::TaskChain _intentSave;
    std::optional<QString> _panelNote;
    bool _panelWasShowing = false;
    bool _disposed = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
