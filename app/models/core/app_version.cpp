/*
 * Parses dotted versions into numbers and orders them part by part, so that isUpdateAvailable can
 * compare two texts.
 */
#include "models/core/app_version.h"

#include "models/core/json_read.h"

#include <QStringList>

namespace corvane::models {

std::optional<AppVersion> AppVersion::tryParse(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // "2.10.1+45" leaves "2.10.1", while "+45" leaves nothing and is refused below.
    const QString core = text.section(u'+', 0, 0).trimmed();
    if (core.isEmpty()) return std::nullopt;
    QList<qint64> parts;
    // The split keeps empty pieces, so "2..1" and "2." fail in parseIntText.
    for (const QString& piece : core.split(u'.')) {
        const auto value = parseIntText(piece);
        if (!value || *value < 0) return std::nullopt;
        parts.append(*value);
    }
    return AppVersion(std::move(parts));
}

int AppVersion::compareTo(const AppVersion& other) const {
    const qsizetype n = std::max(_parts.size(), other._parts.size());
    // Parts compare as numbers, so 2.10 is above 2.9. 2.1 equals 2.1.0, although toString prints
    // them differently.
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 a = i < _parts.size() ? _parts[i] : 0;
        const qint64 b = i < other._parts.size() ? other._parts[i] : 0;
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

QString AppVersion::toString() const {
    QStringList texts;
    for (qint64 p : _parts) texts.append(QString::number(p));
    return texts.join(u'.');
}

bool isUpdateAvailable(const QString& current, const QString& latest) {
    const auto a = AppVersion::tryParse(current);
    const auto b = AppVersion::tryParse(latest);
    return a && b && *a < *b;
}

}  // namespace corvane::models
