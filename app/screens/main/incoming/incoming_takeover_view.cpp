#include "screens/main/incoming/incoming_takeover_view.h"

#include "models/signals/signal_display_text.h"
#include "platform/unawaited_task.h"
#include "services/incoming/arrivals_desk.h"
#include "ui/focus_guard.h"
#include "widgets/alerts/emergency_takeover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace corvane::screens {

IncomingTakeoverView::IncomingTakeoverView(services::ArrivalsDesk& controller, QWidget* parent)
    : QWidget(parent), _controller(controller), _takeover(new widgets::EmergencyTakeover(this)) {
    setObjectName(QStringLiteral("emergency-takeover-view"));
    // Where the focus rests while an emergency holds the window: a stop a screen reader names.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Emergency"));
    // The start of the window while an emergency holds it, and where the focus goes when a
    // newer emergency replaces the one Acknowledge was aimed at.
    ui::FocusGuard::setHome(this, this);
    _takeover->setObjectName(QStringLiteral("emergency-takeover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_takeover);
    connect(_takeover, &widgets::EmergencyTakeover::acknowledgeRequested, this, [this] {
        platform::startUnawaited(_controller.acknowledge(), QStringLiteral("incoming takeover view: acknowledge"));
    });
    connect(&controller, &services::ArrivalsDesk::incomingChanged, this, &IncomingTakeoverView::refresh);
    connect(&controller, &services::ArrivalsDesk::ackStateChanged, this, &IncomingTakeoverView::refresh);
    connect(&controller, &services::ArrivalsDesk::emergencyIdsChanged, this, &IncomingTakeoverView::refresh);
    refresh();
}

void IncomingTakeoverView::refresh() {
    const bool showing = _controller.takeoverShowing();
    if (showing) {
        const models::NotifySignalBroadcasted& page = *_controller.incoming();
        const QString text = models::emergencyTakeoverText(page);
        // A screen reader hears the emergency's message where the focus starts.
        setAccessibleName(QStringLiteral("Emergency: ") + text);
        _takeover->setSubject(page.signalId(), models::pageReplacedText(page, true));
        _takeover->setText(text);
        _takeover->setAckBlocked(_controller.acking());
    } else {
        setAccessibleName(QStringLiteral("Emergency"));
        _takeover->setSubject(QString(), QString());
    }
    // While it shows, it holds the window's focus, over whatever screen or dialog had it.
    ui::FocusGuard::setHolding(this, showing);
    QWidget* focus = QApplication::focusWidget();
    if (!showing && isVisible() && (focus == this || isAncestorOf(focus))) {
        // The frame under it is still disabled here, so Qt would leave the focus on the
        // hidden Acknowledge, where the next key acknowledges the next page: the screen takes it.
        if (QWidget* home = ui::FocusGuard::fallbackAlong(ui::FocusGuard::ancestorsOf(this)))
            home->setFocus(Qt::OtherFocusReason);
    }
    setVisible(showing);
    if (showing) raise();
}

void IncomingTakeoverView::keyPressEvent(QKeyEvent* event) { event->accept(); }

}  // namespace corvane::screens
