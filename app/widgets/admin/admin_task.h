#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace corvane::widgets {

// Runs a screen's step without awaiting it; a failure is logged with `what`.
void runDetached(QCoro::Task<void> task, QString what);

// Alive and the top route of its navigator (or in none).
bool isRouteShown(const QWidget* screen);

}  // namespace corvane::widgets
