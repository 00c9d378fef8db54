#pragma once

// Where the keyboard focus goes when its control goes, and where it starts and
// returns as screens and dialogs come and go. An action, an update or a send
// hides, disables or deletes the focused control, a route covers or uncovers a
// screen, a dialog opens or closes, a window manager activates the window again:
// each time Qt would hand the focus to the next control in the window (often its
// first stop, a Back) or to nothing, and one more Space or Enter would press a
// control the user never chose. The guard takes these moves over for the whole
// window and the dialogs opened over it:
// - a control that goes leaves the focus on the place the screen named for the
//   part it was in (its row, the list), else on the screen itself;
// - a screen or a dialog starts on its home (`setHome` on the screen or dialog),
//   else on itself, where a key presses nothing;
// - a screen uncovered and a window a dialog closed over get the focus back where
//   it was, unless that control acts, else on the place its parts named, else on
//   their start; a window the window manager activates again gets the same place,
//   not the first stop Qt would pick for a control that went meanwhile.
// - a part that holds the window while it shows (the emergency takeover) takes the
//   focus as it shows, whatever screen or dialog had it, and keeps it: every place
//   given in the window and every focus that lands elsewhere in it goes to its start.
// - a control moved to another part (Qt hides a control it moves, and hands its focus
//   to the next one meanwhile) gets the focus back as it shows again in the same turn:
//   the user aimed at it, and it did not go.
// A control that acts (sends, replies, acknowledges, leaves, writes, opens a screen,
// a dialog or a sheet, a field whose Enter sends) is never such a place. Controls
// are marked acting where they are made (`setActing`); a control that was pressed to
// open a dialog, a sheet or a screen is marked so by the guard as it opens.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace corvane::ui {

// Whether `widget`'s window is `window` or was opened over it (a dialog over a dialog over it).
bool opensOver(const QWidget* widget, const QWidget* window);

class FocusGuard final : public QObject {
    Q_OBJECT

public:
    // Guards the focus in `scope`'s window and in the dialogs opened over it.
    explicit FocusGuard(QWidget* scope);
    ~FocusGuard() override;

    // When the focused control inside `part` goes, the focus goes to `home`. A screen's
    // or a dialog's home is also where its focus starts and returns.
    static void setHome(QWidget* part, QWidget* home);
    // The same, with the home found when the focus goes (a part that rebuilds it).
    static void setHome(QWidget* part, std::function<QWidget*()> findHome);
    // While `part` shows, it holds the window's focus (see above).
    static void setHolding(QWidget* part, bool holding = true);
    static bool isHolding(const QWidget* part);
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
    // part's home that can take it, else the screen or dialog it was on (the window's
    // current screen's start for a part laid over the whole window). Null when none
    // of them is shown any more (the screen left): the focus is elsewhere then.
    static QWidget* fallbackAlong(const QList<QPointer<QWidget>>& ancestors);
    // Where the focus starts in a screen or a dialog: the home it named, else itself.
    static QWidget* startOf(QWidget* screenOrDialog);

    // The navigator's route changes. `screen` goes under another: where its focus is
    // is noted. `screen` comes on top: the focus starts on its start. `screen` is
    // uncovered: the focus goes back to where it was noted.
    void screenCovered(QWidget* screen);
    void screenEntered(QWidget* screen);
    void screenRevealed(QWidget* screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control that had the focus, and its ancestors noted then (it may be deleted later).
    struct Spot {
        QPointer<QWidget> control;
        QList<QPointer<QWidget>> ancestors;
    };
    using Spots = std::vector<std::pair<QPointer<QWidget>, Spot>>;

    static Spot _spotOf(QWidget* control);
    static Spot* _find(Spots& spots, const QWidget* key);
    static void _keep(Spots& spots, QWidget* key, Spot spot);
    bool _inScope(const QWidget* widget) const;
    // The place a noted spot gives back: the control while it can take the focus and
    // does not act, else the home its parts named, else the start of `root`.
    QWidget* _placeFor(const Spot& spot, QWidget* root) const;
    // The current screen's start, or null.
    QWidget* _screenStart() const;
    // Puts the focus on `place` (in an inactive window: where it goes once the window is active);
    // on the start of the part holding the window instead, while one shows and `place` is outside it.
    void _place(QWidget* place);
    // The part holding `window` that shows now, or null.
    QWidget* _holderOf(const QWidget* window);
    // A holding part shows: it takes the focus.
    void _holderShown(QWidget* holder);
    // The control the last press (Space, Enter, a click) went to, while no other key came after.
    void _noteInput(QWidget* widget, QEvent* event);
    void _markOpener(const QWidget* within);
    // The focus went to `placed` as the part named no home that could take it yet: once
    // the part has built its controls again, to the home it names among them.
    void _homeOnceRebuilt(const QList<QPointer<QWidget>>& ancestors, QWidget* placed);
    // A dialog opened over the scope starts on its start; one that closes gives the
    // window below it the focus back.
    void _opened(QWidget* window);
    void _closed(QWidget* window);
    void _focusIn(QWidget* widget, QFocusEvent* event);
    void _lost(QWidget* control, QFocusEvent* event);
    // `control` went out of sight with the focus on it, which fell to `place` meanwhile.
    void _noteHidden(QWidget* control, QWidget* place);
    // A widget shows: a control it holds that moved out of sight with the focus this turn takes it back.
    void _shownAgain(QWidget* widget);

    QPointer<QWidget> _scope;
    // The focused control's ancestors, noted when it took the focus: a control
    // being deleted can no longer be asked.
    QPointer<QWidget> _focused;
    QList<QPointer<QWidget>> _ancestors;
    // Per window: the control that had its focus last, what a window activated again gets back.
    Spots _windows;
    // Per covered screen and per dialog shown: where the focus was in what lies under it.
    Spots _covered;
    QPointer<QWidget> _pressed;
    // The holding parts that have shown in the scope.
    QList<QPointer<QWidget>> _holders;
    // The control last hidden with the focus on it, until the turn ends: where the focus
    // fell meanwhile, and whether it moved to another parent (then it has not gone).
    struct Hidden {
        QPointer<QWidget> control;
        QPointer<QWidget> fell;
        bool moved = false;
    };
    Hidden _hidden;
};

}  // namespace corvane::ui
