#pragma once

// Whole numbers written as text inside tags and stored values.

#include <QString>
#include <QStringView>

#include <optional>

namespace corvane::models {

// The text trimmed, an optional sign and decimal digits only; anything else, or a
// value outside the 64-bit range, gives none.
std::optional<qint64> parseWholeNumber(QStringView text);
inline std::optional<qint64> parseWholeNumber(const QString& text) { return parseWholeNumber(QStringView(text)); }

}  // namespace corvane::models
