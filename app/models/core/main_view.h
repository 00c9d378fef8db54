#pragma once

// The main screen's views, each stored on the device under its id.

#include <QString>

namespace corvane::models {

enum class MainView { classic, plan, list, history, cards };

// "classic", "plan", "list", "history", "cards".
QString mainViewId(MainView view);

// The view whose stored id equals the text trimmed and lower-cased; `classic`
// when none does.
MainView parseMainView(const QString& text);

// The view's name for people: "Classic", "Floor plan", "List", "History", "Cards".
QString viewWord(MainView view);

}  // namespace corvane::models
