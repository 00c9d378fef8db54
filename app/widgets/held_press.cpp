#include "widgets/held_press.h"

#include "widgets/corv_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>

#include <utility>

namespace corvane::widgets {

namespace {

const QString kWatchName = QStringLiteral("held-press-watch");

bool heldDown(const QWidget* widget) {
    if (!widget->isVisible() || !widget->isEnabled()) return false;
    if (const auto* corv = qobject_cast<const CorvButton*>(widget)) return corv->isTracking() || corv->isKeyDown();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->isDown();
    return false;
}

// Watches a held button: once it is no longer held (let go, hidden, disabled,
// left by the focus) or gone, the waits are handed on, once.
class HeldPressWatch final : public QObject {
public:
    explicit HeldPressWatch(QWidget* button) : QObject(button), _button(button) {
        setObjectName(kWatchName);
        button->installEventFilter(this);
    }
    // The button went with the watch: the rebuilds still come.
    ~HeldPressWatch() override { _fire(); }

    // One wait per context: a view that asks again in the same press is already waiting.
    void add(QObject* context, std::function<void()> after) {
        for (const auto& wait : std::as_const(_waits))
            if (wait.first == context) return;
        _waits.append({QPointer<QObject>(context), std::move(after)});
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonRelease:
            case QEvent::KeyRelease:
            case QEvent::FocusOut:
            case QEvent::Hide:
            case QEvent::EnabledChange:
                // Looked at after the button has taken the event (and run its tap).
                QMetaObject::invokeMethod(
                    this, [this] { _check(); }, Qt::QueuedConnection);
                break;
            default: break;
        }
        return false;
    }

private:
    void _check() {
        if (_button && heldDown(_button)) return;
        _fire();
        deleteLater();
    }

    void _fire() {
        // Queued: whatever the release started runs first.
        for (auto& [context, after] : std::exchange(_waits, {}))
            if (context) QMetaObject::invokeMethod(context, std::move(after), Qt::QueuedConnection);
    }

    QPointer<QWidget> _button;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> _waits;
};

QWidget* heldIn(QWidget* root) {
    // A key holds the focus widget down; the mouse any button under it.
    QWidget* focus = QApplication::focusWidget();
    if (focus && root->isAncestorOf(focus) && heldDown(focus)) return focus;
    // Nothing else is held while no mouse button is down: no search then.
    if (QGuiApplication::mouseButtons() == Qt::NoButton) return nullptr;
    for (CorvButton* button : root->findChildren<CorvButton*>())
        if (heldDown(button)) return button;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (heldDown(button)) return button;
    return nullptr;
}

}  // namespace

bool deferWhilePressed(QWidget* root, QObject* context, std::function<void()> after) {
    if (!root) return false;
    QWidget* button = heldIn(root);
    if (!button) return false;
    // Only this file names its watches so.
    auto* watch = static_cast<HeldPressWatch*>(button->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly));
    if (!watch) watch = new HeldPressWatch(button);
    watch->add(context, std::move(after));
    return true;
}

}  // namespace corvane::widgets
