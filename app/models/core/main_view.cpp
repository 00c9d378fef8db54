/*
 * Translates views to stored ids and display words, and stored text back to views. Parsing
 * compares the text with mainViewId's own output, so reading and writing share one spelling.
 */
#include "models/core/main_view.h"

#include <array>

namespace corvane::models {

namespace {
// parseMainView searches this list; a view left out of it would still be written under its id but
// read back as classic.
constexpr std::array kViews = {MainView::classic, MainView::plan, MainView::list, MainView::history, MainView::cards};
}

QString mainViewId(MainView view) {
    switch (view) {
        case MainView::classic: return QStringLiteral("classic");
        case MainView::plan: return QStringLiteral("plan");
        case MainView::list: return QStringLiteral("list");
        case MainView::history: return QStringLiteral("history");
        case MainView::cards: return QStringLiteral("cards");
    }
    // Reached when the value is none of the enumerators, for example after a cast from an integer.
    return QStringLiteral("classic");
}

MainView parseMainView(const QString& text) {
    const QString id = text.trimmed().toLower();
    for (MainView view : kViews) {
        if (mainViewId(view) == id) return view;
    }
    return MainView::classic;
}

QString viewWord(MainView view) {
    switch (view) {
        case MainView::classic: return QStringLiteral("Classic");
        case MainView::plan: return QStringLiteral("Floor plan");
        case MainView::list: return QStringLiteral("List");
        case MainView::history: return QStringLiteral("History");
        case MainView::cards: return QStringLiteral("Cards");
    }
    return {};
}

}  // namespace corvane::models
