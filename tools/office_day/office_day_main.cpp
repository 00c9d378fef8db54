// An office day under faults: N full sessions of one office against the local
// backend, thousands of pages, and a table of what arrived where, once, twice
// or never. Exits non-zero on a lost page or a page alerted twice.

#include "day_plan.h"
#include "office_day.h"
#include "support/address_sanitizer.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

#if defined(CORVANE_ADDRESS_SANITIZER)
// Freed pages stay with the allocator rather than going back to the system every few
// seconds (a cross-core TLB flush and the pages' faults again at each return).
extern "C" const char* __asan_default_options() { return "allocator_release_to_os_interval_ms=-1"; }
#endif

int main(int argc, char** argv) {
    // Full sessions need a window system; off screen unless one is named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Thousands of pages would write a line each; warnings still show.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\nqt.*=false\ncorvane.*.warning=true"));
    QTextStream out(stdout);
    QString error;
    const std::optional<corvane::officeday::DayPlan> plan = corvane::officeday::parsePlan(app.arguments(), &error);
    if (!plan) {
        QTextStream err(stderr);
        err << error << "\n" << corvane::officeday::usage();
        return 64;
    }
    corvane::officeday::OfficeDay day(*plan);
    return day.run(out);
}
