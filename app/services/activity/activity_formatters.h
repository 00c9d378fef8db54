#pragma once

// Numbers of the activity statistics as the activity screens write them.

#include <QString>

#include <optional>

namespace corvane::services {

// "2024-03-05" gives "Mar 5"; text that is no such day comes back unchanged.
QString dayLabel(const QString& day);
// 0 "12 am", 1..11 "<h> am", 12 "12 pm", 13..23 "<h-12> pm"; other hours are taken modulo 24.
QString hourLabel(int h);
// "9 to 10 am", "11 am to 12 pm", "11 pm to 12 am".
QString hourRange(int h);
// 75 gives "1:15"; none gives empty text.
QString mmss(std::optional<qint64> seconds);
// 0.042 gives "4.2%", 0.37 gives "37%"; none gives empty text.
QString pctText(std::optional<double> share);
// How the median answer time moved: "about the same as before", "<n> s slower/faster than before".
QString answerChange(std::optional<qint64> now, std::optional<qint64> before);
// "+12% vs the 30 days before"; "nothing to compare yet" when before is 0 and now is not.
QString changeText(qint64 now, qint64 before, int days);
// 1234567 gives "1,234,567".
QString thousands(qint64 n);

}  // namespace corvane::services
