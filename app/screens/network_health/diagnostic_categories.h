#pragma once

// What the retained diagnostic lines are about, for the category chart.

#include "services/app/diagnostic_log.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace corvane::screens {

// The seven categories in the chart's fixed order.
const QStringList& diagnosticCategories();

// The category of one log line; the first rule that matches wins, case counts.
QString categorise(const QString& line);

// Every category in the fixed order with how many entries fall in it (0 included).
QList<QPair<QString, int>> categoryCounts(const QList<services::DiagnosticLogEntry>& entries);

}  // namespace corvane::screens
