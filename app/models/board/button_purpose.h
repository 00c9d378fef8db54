#pragma once

// The role a board button plays in a page, and how a board's columns are
// recognised by their titles.

#include <QDebug>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

enum class ButtonPurpose { who, what, detail, where };

// The name a tag stores under "is": "who", "what", "detail", "where".
QString buttonPurposeName(ButtonPurpose purpose);
// What screens show: "Who", "What", "Detail", "Where".
QString buttonPurposeLabel(ButtonPurpose purpose);
// The purpose whose name equals the trimmed, lower-cased text; none otherwise.
std::optional<ButtonPurpose> purposeByName(const std::optional<QString>& name);
// "ButtonPurpose.who" and so on, for diagnostics.
QDebug operator<<(QDebug debug, ButtonPurpose purpose);

// The first column titled "who", else the first not titled "where"; -1 when none.
int whoColumnIndex(const QStringList& titles);
// The first column titled "where", else the last; -1 without columns.
int defaultRoomColumnIndex(const QStringList& titles);
// The column with the configured title (exact first, then ignoring case and
// surrounding blanks), else the default room column.
int resolveRoomColumn(const QStringList& titles, const std::optional<QString>& configured);

}  // namespace corvane::models
