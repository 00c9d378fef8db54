#pragma once

// The tag grammar: ";"-ended tokens, each a bare flag ("hidden") or key=value
// ("is=who"). Keys and flags compare without regard to case; values keep theirs.
// Keys are passed in lower case.

#include <QString>

#include <optional>

namespace corvane::models {

// The value of the key's first token; none when absent or when that value is empty.
std::optional<QString> tagValue(const QString& tag, const QString& key);
// Whether the tag holds the bare token (";" in the token is ignored).
bool hasTagToken(const QString& tag, const QString& token);
// The tag normalised (trimmed tokens, no empty ones) with the key's token moved
// to the end holding the value, or removed when the value is none or empty.
QString tagWithKeyValue(const QString& tag, const QString& key, const std::optional<QString>& value);

// Eight characters of 0-9a-z drawn from the system's secure random source.
QString newButtonId();

}  // namespace corvane::models
