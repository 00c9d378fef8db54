#include "widgets/held_press.h"

#include "widgets/corv_button.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>

#include <utility>

namespace corvane::widgets {

namespace {

const QString kWatchName = QStringLiteral("held-press-watch");

// Watches a held button: its release, its hiding or its end hands the waits on, once.
class HeldPressWatch final : public QObject {
public:
    explicit HeldPressWatch(QWidget* button) : QObject(button) {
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
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Hide) {
            _fire();
            deleteLater();
        }
        return false;
    }

private:
    void _fire() {
        // Queued: the release reaches the button first, and its tap runs.
        for (auto& [context, after] : std::exchange(_waits, {}))
            if (context) QMetaObject::invokeMethod(context, std::move(after), Qt::QueuedConnection);
    }

    QList<std::pair<QPointer<QObject>, std::function<void()>>> _waits;
};

}  // namespace

bool deferWhilePressed(QWidget* root, QObject* context, std::function<void()> after) {
    // Nothing is held while no button is down: no search then.
    if (!root || QGuiApplication::mouseButtons() == Qt::NoButton) return false;
    for (CorvButton* button : root->findChildren<CorvButton*>()) {
        if (!button->isTracking() || !button->isVisible()) continue;
        // Only this file names its watches so.
        auto* watch = static_cast<HeldPressWatch*>(button->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly));
        if (!watch) watch = new HeldPressWatch(button);
        watch->add(context, std::move(after));
        return true;
    }
    return false;
}

}  // namespace corvane::widgets
