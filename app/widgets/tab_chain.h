#pragma once

// The tab order of controls a view makes and remakes. Qt puts each new widget at
// the end of its window's tab order, so controls made on a later build come
// after everything else: Tab would wander off the screen's order. A view lays
// its controls into the order they are shown in after each build.

#include <QList>
#include <QWidget>

namespace corvane::widgets {

// Puts the controls one after the other in the tab order, in the order given;
// nulls and controls Tab never reaches are skipped.
void chainTabs(const QList<QWidget*>& controls);

// The last control Tab reaches before `part` in its window, outside `part`: where
// `part`'s controls belong in the tab order. Null when there is none.
QWidget* tabStopBefore(QWidget* part);

// The controls inside `root` that Tab can reach (shown or not), in their tab order now.
QList<QWidget*> tabStopsIn(QWidget* root);

}  // namespace corvane::widgets
