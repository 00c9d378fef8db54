#pragma once

#include <QObject>

class QSocketNotifier;

namespace corvane::runner {

// Turns SIGTERM and SIGINT into a Qt signal on the event loop, so the runner
// closes its window and ends like a user closing it.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier* _notifier = nullptr;
};

}  // namespace corvane::runner
