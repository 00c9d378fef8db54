#pragma once

// The red emergency takeover as the arrivals desk fills it: shown while
// an emergency page is incoming, with its Acknowledge button disabled while
// the acknowledgement is out.

#include <QWidget>

namespace corvane::widgets {
class EmergencyTakeover;
}

namespace corvane::services {
class ArrivalsDesk;
}  // namespace corvane::services

namespace corvane::screens {

class IncomingTakeoverView final : public QWidget {
    Q_OBJECT

public:
    IncomingTakeoverView(services::ArrivalsDesk& controller, QWidget* parent = nullptr);

    widgets::EmergencyTakeover* takeover() const { return _takeover; }
    void refresh();

protected:
    // Keys end here: nothing under the takeover may act on them.
    void keyPressEvent(QKeyEvent* event) override;

private:
    services::ArrivalsDesk& _controller;
    widgets::EmergencyTakeover* _takeover;
};

}  // namespace corvane::screens
