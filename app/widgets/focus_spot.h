#pragma once

// Keyboard focus across a rebuild. A view that rebuilds its controls on a data
// update deletes the focused one, and Qt then hands the focus to whatever comes
// next in the window: a keyboard user loses their place. The view notes the
// spot before it rebuilds and puts the focus back after: on the control of the
// same name and label, or else on the one now at its place in the tab order.

#include <QStringList>
#include <QWidget>

namespace corvane::widgets {

class FocusSpot {
public:
    // Where the focus is inside `root`; nothing when it is elsewhere.
    static FocusSpot inside(QWidget* root);

    bool held() const { return !_path.isEmpty(); }
    // Gives the focus back inside the rebuilt `root`, unless it is still there
    // on a control that survived the rebuild.
    void restore(QWidget* root) const;

private:
    // The focused control's name and label, then its ancestors' names up to the root.
    QStringList _path;
    // Its place among the root's focusable controls.
    int _order = -1;
    // A text field's cursor.
    int _cursor = -1;
};

}  // namespace corvane::widgets
