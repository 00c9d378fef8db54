#pragma once

// Keyboard focus across a rebuild. A view that rebuilds its controls on a data
// update deletes the focused one, and Qt then hands the focus to whatever comes
// next in the window: a keyboard user loses their place, and one more Space
// would press a control they never chose. The view notes the spot before it
// rebuilds and puts the focus back after, in one move: on the control that
// stands for the same thing (its identity, else its name and label; a text field
// with its cursor and selection), or on the one control of its name when its
// label changed. When that control is gone (the key removed it, or the update
// did), the focus goes where the window's focus rule sends it: the home the part
// named (the control that opened it), else the view's home (the pane's frame, the
// plan). Never to whichever control took its place.

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace corvane::widgets {

class FocusSpot {
public:
    // Where the focus is inside `root`; nothing when it is elsewhere.
    static FocusSpot inside(QWidget* root);

    bool held() const { return !_path.isEmpty(); }
    // Gives the focus back inside the rebuilt `root`, unless it is still there on a
    // control that survived the rebuild. `home` takes it when neither the control
    // nor a home its parts named (FocusGuard::setHome) is left; `root` itself when
    // `home` is null.
    void restore(QWidget* root, QWidget* home = nullptr) const;

private:
    // The focused control's identity (else its name and label), then its ancestors'
    // names up to the root.
    QStringList _path;
    // Whether its name was the only one of its kind in the root.
    bool _uniqueName = false;
    // Its ancestors, nearest first: the parts that may have named a home.
    QList<QPointer<QWidget>> _ancestors;
    // A text field's text, cursor and selection.
    QString _text;
    int _cursor = -1;
    int _selectionStart = -1;
    int _selectionLength = 0;
};

}  // namespace corvane::widgets
