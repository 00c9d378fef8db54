#pragma once

// A tap on a CorvButton runs on its release. A view that rebuilds its controls on
// a data update would delete the button between press and release and so lose
// the tap (the release then goes to the new button, which saw no press). Such a
// view asks here before it rebuilds, and rebuilds after the release instead.

#include <QObject>
#include <QWidget>

#include <functional>

namespace corvane::widgets {

// Whether a button inside `root` is held down now. When one is, `after` runs
// once, on `context`'s turn of the event loop, just after the button is let go
// (its tap has run by then), hidden or deleted.
bool deferWhilePressed(QWidget* root, QObject* context, std::function<void()> after);

}  // namespace corvane::widgets
