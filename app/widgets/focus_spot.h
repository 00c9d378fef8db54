#pragma once

// Keyboard focus across a rebuild. A view that rebuilds its controls on a data
// update deletes the focused one, and Qt then hands the focus to whatever comes
// next in the window: a keyboard user loses their place, and one more Space
// would press a control they never chose. The view notes the spot before it
// rebuilds and puts the focus back after, in one move: on the control of the
// same name and label (a text field with its cursor and selection), or on the
// one control of its name when its label changed. When that control is gone
// (the key removed it, or the update did), the focus goes where it sends
// nothing: to the control that opened the part it was in, else to the view's
// home (the pane's frame, the plan). Never to whichever control took its place.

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
    // nor its opener is left; `root` itself when `home` is null.
    void restore(QWidget* root, QWidget* home = nullptr) const;

private:
    // The focused control's name and label, then its ancestors' names up to the root.
    QStringList _path;
    // Whether its name was the only one of its kind in the root.
    bool _uniqueName = false;
    // The control that opened the part it was in, when that part named one.
    QPointer<QWidget> _opener;
    // A text field's text, cursor and selection.
    QString _text;
    int _cursor = -1;
    int _selectionStart = -1;
    int _selectionLength = 0;
};

// Names `opener` as the control that opened `part` (a chip row, a pane): when the
// focused control inside `part` goes, the focus goes back to `opener`.
void setFocusOpener(QWidget* part, QWidget* opener);

}  // namespace corvane::widgets
