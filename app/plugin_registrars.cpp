// One registrar per native service, called by the runner in a fixed order while
// its window wakes. Each puts its Qt-backed service into the host.

#include "platform/preferences/file_preference_store.h"
#include "platform/qt_display_list.h"
#include "platform/qt_window_control.h"

#include <corvane/engine_host.h>

#include <QLayout>
#include <QWidget>

using corvane::engine::EngineHost;

#define CORVANE_REGISTRAR(name) extern "C" Q_DECL_EXPORT void name(EngineHost* host)

// Services not built yet register nothing; their callers see them absent.
CORVANE_REGISTRAR(corvane_register_audio_playback) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_device_info) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_file_chooser) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_notifications) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_app_version) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_displays) {
    host->registerService(QString::fromLatin1(corvane::platform::QtDisplayList::kServiceName),
                          new corvane::platform::QtDisplayList(host->rootContainer()));
}
CORVANE_REGISTRAR(corvane_register_preferences) {
    // Owned by the root container, so it lives exactly as long as the window.
    host->registerService(QString::fromLatin1(corvane::platform::PreferenceStore::kServiceName),
                          new corvane::platform::FilePreferenceStore(
                              corvane::platform::FilePreferenceStore::defaultFilePath(), host->rootContainer()));
}
CORVANE_REGISTRAR(corvane_register_url_opener) { Q_UNUSED(host); }
CORVANE_REGISTRAR(corvane_register_wake_lock) { Q_UNUSED(host); }

CORVANE_REGISTRAR(corvane_register_window_control) {
    QWidget* root = host->rootContainer();
    if (!root) return;
    QWidget* window = root->window();
    window->winId();  // the native window must exist to be controlled
    // The window's minimum size is the application's to set (it differs per
    // window mode); the content's layout must not impose its own.
    if (QLayout* layout = window->layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
    host->registerService(QString::fromLatin1(corvane::platform::QtWindowControl::kServiceName),
                          new corvane::platform::QtWindowControl(window->windowHandle(), root, window));
}
