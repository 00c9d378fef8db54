/*
 * Checks the sign and digits character by character and leaves the conversion and range check to
 * toLongLong.
 */
#include "models/core/whole_number.h"

namespace corvane::models {

std::optional<qint64> parseWholeNumber(QStringView raw) {
    const QStringView text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (text[0] == u'+' || text[0] == u'-') ++i;
    // A lone sign has no digits to convert.
    if (i == text.size()) return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9') return std::nullopt;
    bool ok = false;
    // toLongLong rejects a leading "+"; parse the digits and apply the sign.
    const QString digits = text.mid(i).toString();
    if (negative) {
        // The minus is added before converting, not applied afterwards, because
        // -9223372036854775808 has no positive counterpart in 64 bits.
        const qint64 v = (QStringLiteral("-") + digits).toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    const qint64 v = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace corvane::models
