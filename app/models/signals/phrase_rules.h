#pragma once

// Shared pieces of the word rules that read intent from free text (replies,
// pickup requests).

#include <QChar>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <initializer_list>

namespace corvane::models {

QList<QRegularExpression> compilePatterns(std::initializer_list<const char*> patterns);
bool anyPatternMatches(const QList<QRegularExpression>& patterns, const QString& text);
// Lower-cases, keeps a-z, 0-9, spaces and `extra`, turns every other run into one
// space, and pads with one space each side so patterns can match whole words.
QString normalizeKeeping(const QString& text, char16_t extra);

}  // namespace corvane::models
