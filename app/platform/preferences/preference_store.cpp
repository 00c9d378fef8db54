/*
 * Builds the typed reads on the virtual read: each fetches the raw value, passes on a store error
 * or an absence, and compares kinds before taking the value out. Derived stores supply raw access
 * only, so the kind rule is the same for all of them.
 */
#include "platform/preferences/preference_store.h"

namespace corvane::platform {

namespace {

// T and Kind must name the same alternative of PreferenceValue, because the kind check is what
// keeps std::get from throwing. Calling readText on a stored flag gives the error "holds a flag,
// not a text".
template <typename T, PreferenceKind Kind>
PrefResult<std::optional<T>> typedRead(const PreferenceStore& store, const QString& key) {
    auto raw = store.read(key);
    if (!raw) return raw.error();
    if (!raw.value()) return std::optional<T>();
    const PreferenceValue& value = *raw.value();
    if (kindOf(value) != Kind) {
        return PreferenceError{
            QStringLiteral("\"%1\" holds a %2, not a %3").arg(key, kindName(kindOf(value)), kindName(Kind))};
    }
    return std::optional<T>(std::get<T>(value));
}

}  // namespace

// Depends on the enum and the variant listing their kinds in the same order: a double has index 2,
// which is real. Reordering just one of them breaks the kind checks.
PreferenceKind kindOf(const PreferenceValue& value) { return static_cast<PreferenceKind>(value.index()); }

QString kindName(PreferenceKind kind) {
    switch (kind) {
        case PreferenceKind::text: return QStringLiteral("text");
        case PreferenceKind::flag: return QStringLiteral("flag");
        case PreferenceKind::real: return QStringLiteral("real");
        case PreferenceKind::textList: return QStringLiteral("text list");
    }
    return QStringLiteral("unknown");
}

PreferenceStore::~PreferenceStore() = default;

PrefResult<std::optional<QString>> PreferenceStore::readText(const QString& key) const {
    return typedRead<QString, PreferenceKind::text>(*this, key);
}

PrefResult<std::optional<bool>> PreferenceStore::readFlag(const QString& key) const {
    return typedRead<bool, PreferenceKind::flag>(*this, key);
}

PrefResult<std::optional<double>> PreferenceStore::readReal(const QString& key) const {
    return typedRead<double, PreferenceKind::real>(*this, key);
}

PrefResult<std::optional<QStringList>> PreferenceStore::readTextList(const QString& key) const {
    return typedRead<QStringList, PreferenceKind::textList>(*this, key);
}

// Uses the raw read, so any kind counts as present and a failure stays an error instead of
// becoming false.
PrefResult<bool> PreferenceStore::contains(const QString& key) const {
    auto raw = read(key);
    if (!raw) return raw.error();
    return raw.value().has_value();
}

}  // namespace corvane::platform
