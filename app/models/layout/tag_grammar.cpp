/*
 * Reads and rewrites button tags, which are tokens parted by `;`, some of the form key=value, and
 * draws random button ids. Blanks around a token and the letter case of its key don't matter, but
 * the key passed in must be lower case, since only the token's side is lowered.
 */
#include "models/layout/tag_grammar.h"

#include <QRandomGenerator>
#include <QStringList>

namespace corvane::models {

namespace {

// True when the trimmed token starts with key and "=", ignoring the token's case.
bool startsWithKey(QStringView token, const QString& key) {
    // The length test guards the index. The "=" must follow the key directly, so "is" matches
    // neither "island=1" nor "is =who".
    if (token.size() <= key.size() || token[key.size()] != u'=') return false;
    return token.left(key.size()).toString().toLower() == key;
}

}  // namespace

std::optional<QString> tagValue(const QString& tag, const QString& key) {
    for (QStringView piece : QStringView(tag).tokenize(u';')) {
        const QStringView token = piece.trimmed();
        if (!startsWithKey(token, key)) continue;
        const QStringView value = token.mid(key.size() + 1).trimmed();
        // The first token with the key decides, even when empty: "is=;is=who" gives none.
        if (value.isEmpty()) return std::nullopt;
        return value.toString();
    }
    return std::nullopt;
}

bool hasTagToken(const QString& tag, const QString& token) {
    QString wanted = token;
    // Tokens never hold a `;`, so dropping it lets "states=people;" be passed as written in a tag.
    wanted.remove(u';');
    wanted = wanted.trimmed().toLower();
    for (QStringView piece : QStringView(tag).tokenize(u';')) {
        const QStringView t = piece.trimmed();
        if (t.size() == wanted.size() && t.toString().toLower() == wanted) return true;
    }
    return false;
}

QString tagWithKeyValue(const QString& tag, const QString& key, const std::optional<QString>& value) {
    QString out;
    out.reserve(tag.size() + key.size() + (value ? value->size() : 0) + 2);
    for (QStringView piece : QStringView(tag).tokenize(u';')) {
        const QStringView token = piece.trimmed();
        // Drops every token of the key, so at most one remains after the append: setting "is" to
        // "what" in "a; Is=who;b" gives "a;b;is=what;".
        if (token.isEmpty() || startsWithKey(token, key)) continue;
        out += token;
        out += u';';
    }
    // A missing or empty value just removes the key. The value is written as given and must not
    // contain `;`, which would split it.
    if (value && !value->isEmpty()) {
        out += key;
        out += u'=';
        out += *value;
        out += u';';
    }
    return out;
}

QString newButtonId() {
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // 252 is the largest multiple of 36 not above 256: redrawing above it keeps
    // every character equally likely.
    constexpr quint32 kLimit = 252;
    QString id;
    id.reserve(8);
    auto* random = QRandomGenerator::system();
    while (id.size() < 8) {
        const quint32 byte = random->generate() & 0xFFu;
        // Bytes 252 to 255 would otherwise wrap to 0 to 3 and favour those characters.
        if (byte >= kLimit) continue;
        id += QLatin1Char(kAlphabet[byte % 36]);
    }
    return id;
}

}  // namespace corvane::models
