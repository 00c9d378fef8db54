/*
 * Gathers the panel's content from the dependency callbacks and hands it over whole, again at each
 * change of the store or the desktop intents. The actions placed in that content lead back through
 * chooseDesktopMode, which changes the window and signals another refresh. Opening the emergency
 * screen first waits for the window to reach normal mode.
 */
#include "screens/main/desktop/compact_panel_host.h"

#include "platform/unawaited_task.h"
#include "screens/main/desktop/desktop_intents.h"
#include "services/delivery/signal_store.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/medical_cross.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::screens {

using services::WindowMode;

CompactPanelHost::CompactPanelHost(CompactPanelHostDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Opaque: nothing of the screen under it shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _panel = new widgets::CompactPanel(this);
    layout->addWidget(_panel);
    if (_deps.store) connect(_deps.store, &services::SignalStore::changed, this, &CompactPanelHost::refresh);
    if (_deps.desktop) connect(_deps.desktop, &DesktopIntents::changed, this, &CompactPanelHost::refresh);
    refresh();
}

void CompactPanelHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Qt does not erase the background of a widget marked opaque, so the whole rectangle must be
    // filled here or old pixels would stay visible.
    painter.fillRect(rect(), ui::appBackground(this).brush(rect()));
}

void CompactPanelHost::refresh() {
    widgets::CompactPanelContent content;
    if (_deps.status) content.status = _deps.status();
    const CompactRowInputs inputs = _deps.rowInputs ? _deps.rowInputs() : CompactRowInputs{};
    content.signalRows = compactRows(inputs);
    // The waiting rows built just before are passed in, so an attempt already shown on one of them
    // gets no second row. This order has to stay.
    content.attempts = compactAttemptRows(inputs, content.signalRows);
    content.sent = compactSentRows(inputs);
    content.soundLocked = _deps.soundLocked && _deps.soundLocked();
    content.badColour = _deps.badColour;
    if (_deps.desktop) content.note = _deps.desktop->panelNote();
    // The actions below are stored in the content and may run later, so they hold guarded pointers
    // that turn null when the object is deleted.
    QPointer<CompactPanelHost> self(this);
    QPointer<DesktopIntents> desktop(_deps.desktop);
    content.onFull = [desktop] {
        if (desktop)
            platform::startUnawaited(desktop->chooseDesktopMode(WindowMode::normal),
                                     QStringLiteral("compact panel host: chooseDesktopMode"));
    };
    // The same change to normal mode as onFull, but with the SendingFromPanel intent, which
    // resumeMiniAfterSend needs to find before it brings the panel back.
    content.onOpenToSend = [desktop] {
        if (desktop)
            platform::startUnawaited(
                desktop->chooseDesktopMode(WindowMode::normal,
                                           std::optional<DesktopIntent>(std::in_place, SendingFromPanel{})),
                QStringLiteral("compact panel host: chooseDesktopMode"));
    };
    content.onDragStart = _deps.startDragging;
    // A missing callback counts as not hidden, so the button is offered by default.
    if (!(_deps.emergencyHidden && _deps.emergencyHidden())) {
        // A factory: each call builds a new button without a parent, so the caller has to give it
        // an owner.
        content.emergencyButton = [self]() -> QWidget* {
            auto* button = new QToolButton;
            button->setObjectName(QStringLiteral("compact-emergency"));
            button->setAccessibleName(QStringLiteral("Emergency"));
            auto* row = new QHBoxLayout(button);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new widgets::MedicalCross(16, ui::sharedMarks().emergencyCross, button), 0, Qt::AlignCenter);
            QObject::connect(button, &QToolButton::clicked, button, [self] {
                if (self)
                    platform::startUnawaited(self->openPanelEmergency(),
                                             QStringLiteral("compact panel host: openPanelEmergency"));
            });
            return button;
        };
    }
    _panel->setContent(std::move(content));
}

QCoro::Task<void> CompactPanelHost::openPanelEmergency() {
    const platform::LifeWatch life = _life.watch();
    if (!_deps.desktop) co_return;
    const bool ok = co_await _deps.desktop->chooseDesktopMode(WindowMode::normal);
    // The host may have been destroyed during the wait, so its life is checked before _deps is
    // read again. A failed or overtaken mode change opens nothing.
    if (!ok || !life.alive()) co_return;
    // An emergency that arrived meanwhile shows its takeover instead.
    if (_deps.emergencyIncoming && _deps.emergencyIncoming()) co_return;
    if (_deps.pushEmergencyScreen) {
        // The copy lives in the coroutine's frame, so the callable stays valid even if the host is
        // destroyed while the pushed screen is awaited.
        auto push = _deps.pushEmergencyScreen;
        co_await push();
    }
}

}  // namespace corvane::screens
