/*
 * Puts together the warning shown before a new day: what is cleared, who is still there and what
 * stays. Only the middle sentence depends on `present`.
 */
#include "widgets/floor/new_day_notice.h"

namespace corvane::widgets {

QString newDayNotice(const QString& noun, const QString& plural, int present, const QString& where) {
    QString text = QStringLiteral("Every ") + noun.toLower() +
                   QStringLiteral(
                       " and their history is cleared on every device on this account, and the next "
                       "number becomes 1. ");
    // Noun and verb change together: 1 gives "1 patient is still on the plan", 3 gives "3 patients
    // are still on the plan".
    if (present > 0) {
        text += QString::number(present) + QStringLiteral(" ") +
                (present == 1 ? noun.toLower() + QStringLiteral(" is") : plural.toLower() + QStringLiteral(" are")) +
                QStringLiteral(" still on the ") + where + QStringLiteral(" and will be checked out.");
    } else {
        text += QStringLiteral("Nobody is on the ") + where + QStringLiteral(" right now.");
    }
    return text + QStringLiteral(" Staff stay where they are. This cannot be undone.");
}

}  // namespace corvane::widgets
