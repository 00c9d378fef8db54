// One registrar per native service, called by the runner in a fixed order while
// its window wakes. Each puts its Qt-backed service into the host.

#include "platform/qt_window_control.h"

#include <corvane/engine_host.h>

#include <QWidget>

using corvane::engine::EngineHost;

#define CORVANE_REGISTRAR(name) extern "C" Q_DECL_EXPORT void name(EngineHost* host)

// Services not built yet register nothing; their callers see them absent.
CORVANE_REGISTRAR(corvane_register_audio_playback) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_device_info) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_file_chooser) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_notifications) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_app_version) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_displays) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_preferences) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_url_opener) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_wake_lock) { Q_UNUSED(host); }

CORVANE_REGISTRAR(corvane_register_window_control) {
    QWidget* root = host->rootContainer();
    if (!root) return;
    QWidget* window = root->window();
    window->winId();  // the native window must exist to be controlled
    host->registerService(QString::fromLatin1(corvane::platform::QtWindowControl::kServiceName),
                          new corvane::platform::QtWindowControl(window->windowHandle(), root));
}
