// The application library's entry, called by the runner once its window woke.

#include "screens/placeholder_screen.h"

#include <corvane/engine_host.h>

#include <QVBoxLayout>
#include <QWidget>

extern "C" Q_DECL_EXPORT int corvane_app_main(corvane::engine::EngineHost* host) {
    if (!host || !host->rootContainer()) return 1;
    QWidget* root = host->rootContainer();
    root->window()->setWindowTitle(QStringLiteral("Corvane"));
    auto* layout = root->layout() ? root->layout() : new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new corvane::screens::PlaceholderScreen(root));
    return 0;
}
