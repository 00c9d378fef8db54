#pragma once

// Where the keyboard focus goes when its control goes. An action, an update or a
// send hides, disables or deletes the focused control, and Qt then hands the focus
// to the next control in the window (or to nothing): one more Space or Enter
// presses a control the user never chose, and sends, opens or leaves. The guard
// takes that move over for the whole window: the focus goes to the place the
// screen named for the part the control was in (the control that opened it, its
// row, the section's own Add), else to the screen itself, where a key sends
// nothing. A control that acts (sends, replies, acknowledges, leaves, opens a
// screen, a field whose Enter sends) is never such a place.
//
// A dialog opened over the window whose first stop acts (its Cancel, its confirm)
// starts with the focus on its named home or on itself, not on that stop.
//
// Screens name the places on their widgets (`setHome`, `setActing`); the guard the
// navigator owns applies the rule to every screen and dialog of its window.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace corvane::ui {

class FocusGuard final : public QObject {
    Q_OBJECT

public:
    // Guards the focus in `scope`'s window and in the dialogs opened over it.
    explicit FocusGuard(QWidget* scope);
    ~FocusGuard() override;

    // When the focused control inside `part` goes, the focus goes to `home`.
    static void setHome(QWidget* part, QWidget* home);
    // The same, with the home found when the focus goes (a part that rebuilds it).
    static void setHome(QWidget* part, std::function<QWidget*()> findHome);
    // A control that acts on a key: never where the focus falls back to.
    static void setActing(QWidget* control, bool acting = true);
    static bool isActing(const QWidget* control);
    // What the control stands for (a door, a reply), for views that find it again
    // after a rebuild; empty when it has none.
    static void setIdentity(QWidget* control, const QString& identity);
    static QString identityOf(const QWidget* control);

    // The ancestors of `control`, nearest first, up to its window.
    static QList<QPointer<QWidget>> ancestorsOf(const QWidget* control);
    // The home the nearest of these parts named that can take the focus; null when none did.
    static QWidget* namedHomeAlong(const QList<QPointer<QWidget>>& ancestors);
    // Where the focus goes when a control with these ancestors goes: the nearest
    // part's home that can take it, else the screen or dialog it was on. Null when
    // none of them is shown any more (the screen left): the focus is elsewhere then.
    static QWidget* fallbackAlong(const QList<QPointer<QWidget>>& ancestors);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _inScope(const QWidget* widget) const;
    // The focus went to `placed` as the part named no home that could take it yet: once
    // the part has built its controls again, to the home it names among them.
    void _homeOnceRebuilt(const QList<QPointer<QWidget>>& ancestors, QWidget* placed);
    // A window opened over the scope whose first stop acts starts on its named home, else on itself.
    void _opened(QWidget* window);
    void _lost(QWidget* control, QFocusEvent* event);

    QPointer<QWidget> _scope;
    // The focused control's ancestors, noted when it took the focus: a control
    // being deleted can no longer be asked.
    QPointer<QWidget> _focused;
    QList<QPointer<QWidget>> _ancestors;
};

}  // namespace corvane::ui
