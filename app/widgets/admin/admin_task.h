#pragma once

#include <QWidget>

namespace corvane::widgets {

// Alive and the top route of its navigator (or in none).
bool isRouteShown(const QWidget* screen);

}  // namespace corvane::widgets
