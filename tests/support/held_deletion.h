// Keeps a screen that has left its route from being deleted until let go: the moment
// a screen is leaving (popped, or covered by the emergency takeover) but not gone yet,
// held as long as a test needs it. The navigator's own deletion is what is held: it is
// made again when let go.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <utility>

namespace corvane::testing {

class HeldDeletion final : public QObject {
public:
    explicit HeldDeletion(QObject* target) : _target(target) {
        if (_target) _target->installEventFilter(this);
    }
    ~HeldDeletion() override { letGo(); }
    HeldDeletion(const HeldDeletion&) = delete;
    HeldDeletion& operator=(const HeldDeletion&) = delete;

    // Whether the target's deletion was asked for and is held now.
    bool holding() const { return _asked; }
    // The deletion asked for meanwhile goes ahead.
    void letGo() {
        if (!_target) return;
        _target->removeEventFilter(this);
        if (std::exchange(_asked, false)) _target->deleteLater();
        _target = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != _target || event->type() != QEvent::DeferredDelete) return false;
        _asked = true;
        return true;
    }

private:
    QPointer<QObject> _target;
    bool _asked = false;
};

}  // namespace corvane::testing
