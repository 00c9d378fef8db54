/*
 * Ties each key or mouse press on a watched control to the subject shown when the press began. The
 * event filter notes that subject in _pressedOn, and mayAct compares it with the current one. The
 * filter blocks nothing itself, so a control's click handler has to ask mayAct before it acts.
 * When setSubject replaces a subject while the focus is inside the part, it moves the focus to the
 * rest place, whose accessible description carries the message until the focus leaves.
 */
#include "ui/aimed_subject.h"

#include "ui/key_rules.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

namespace corvane::ui {

namespace {

constexpr const char* kToldProperty = "corvaneTold";
constexpr const char* kKeptDescriptionProperty = "corvaneToldKept";

// Says `told` at the place that took the focus until the focus leaves it, then gives the
// place its own description back.
class ToldUntilLeft final : public QObject {
public:
    ToldUntilLeft(QWidget* place, const QString& told) : QObject(place), _place(place) {
        // When one note follows another, the description now set is the earlier note's text. The
        // property still holds the place's own description then and must not be overwritten.
        if (!place->property(kKeptDescriptionProperty).isValid())
            place->setProperty(kKeptDescriptionProperty, place->accessibleDescription());
        place->setProperty(kToldProperty, told);
        place->setAccessibleDescription(told);
        place->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A FocusOut that leaves the place as the application's focus widget does not end the
        // note.
        if (watched == _place && event->type() == QEvent::FocusOut && QApplication::focusWidget() != _place) {
            _place->removeEventFilter(this);
            _place->setAccessibleDescription(_place->property(kKeptDescriptionProperty).toString());
            _place->setProperty(kKeptDescriptionProperty, QVariant());
            _place->setProperty(kToldProperty, QVariant());
            // This runs inside the object's own filter call, so the deletion waits for the event
            // loop.
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> _place;
};

}  // namespace

AimedSubject::AimedSubject(QWidget* part, std::function<QWidget*()> rest)
    : QObject(part), _part(part), _rest(std::move(rest)) {}

void AimedSubject::setSubject(const QString& subject, const QString& told) {
    if (subject == _subject) return;
    // Going from no subject to "A" replaces nothing and leaves the focus alone; going from "A" to
    // "B", or to none, counts as a replacement.
    const bool replaced = !_subject.isEmpty();
    _subject = subject;
    QWidget* focus = QApplication::focusWidget();
    if (replaced && _part && focus && (focus == _part || _part->isAncestorOf(focus))) {
        // The key the user aimed at the old subject must not land on the new one.
        QWidget* rest = _rest ? _rest() : nullptr;
        if (rest && rest != focus) {
            rest->setFocus(Qt::OtherFocusReason);
            _tell(rest, told);
        }
    }
}

void AimedSubject::_tell(QWidget* place, const QString& told) {
    if (told.isEmpty()) return;
    for (QObject* old : place->children())
        if (auto* note = dynamic_cast<ToldUntilLeft*>(old)) {
            place->removeEventFilter(note);
            delete note;
        }
    new ToldUntilLeft(place, told);
    QAccessibleEvent changed(place, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

QString AimedSubject::toldAt(const QWidget* place) {
    return place ? place->property(kToldProperty).toString() : QString();
}

void AimedSubject::watch(QWidget* control) {
    if (!control) return;
    control->installEventFilter(this);
    // The entries are keyed by address: one that outlived its control could be taken for a press
    // of a new control at the same address.
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { _pressedOn.remove(gone); });
}

bool AimedSubject::mayAct(const QWidget* control) const {
    const auto at = _pressedOn.constFind(control);
    // A click with no noted press, such as one made by code, may act. A press begun on "A" may not
    // act while "B" is shown.
    return at == _pressedOn.constEnd() || at->subject == _subject;
}

bool AimedSubject::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The repeats of a held key would note the new subject and let the old press act on
            // it.
            if (!key->isAutoRepeat() && KeyRules::activates(key->key())) _pressedOn.insert(watched, {_subject, false});
            break;
        }
        case QEvent::MouseButtonPress:
        // Qt sends a double click in place of the second press, so it starts a press too.
        case QEvent::MouseButtonDblClick: _pressedOn.insert(watched, {_subject, true}); break;
        case QEvent::FocusOut:
            // A key held on it is let go elsewhere: it clicks nothing here.
            if (const auto at = _pressedOn.constFind(watched); at != _pressedOn.constEnd() && !at->byMouse)
                _pressedOn.erase(at);
            break;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease: {
            // Once the release has clicked (or not), the press is over.
            const QPointer<QObject> control(watched);
            // The filter sees the release before the control does, and mayAct still needs the
            // entry during the click that follows.
            QTimer::singleShot(0, this, [this, control] {
                if (control) _pressedOn.remove(control.data());
            });
            break;
        }
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane::ui
