#pragma once

// A tap on a button runs on its release, whether the mouse or Space/Enter
// pressed it. A view that rebuilds its controls on a data update would delete
// the button between press and release and so lose the tap (the release then
// goes to the new button, which saw no press). Such a view asks here before it
// rebuilds, and rebuilds after the release instead.

#include <QObject>
#include <QWidget>

#include <functional>

namespace corvane::widgets {

// Whether a button inside `root` (a CorvButton or any QAbstractButton) is held
// down now, by the mouse or the keyboard. When one is, `after` runs once, on
// `context`'s turn of the event loop, just after the button is let go (its tap
// has run by then), hidden, disabled, left by the focus or deleted.
bool deferWhilePressed(QWidget* root, QObject* context, std::function<void()> after);

}  // namespace corvane::widgets
