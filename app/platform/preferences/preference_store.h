#pragma once

// The device's typed key-value preference store. Every value remembers its kind
// (text, flag, real, text list); reading a key as another kind than it holds is
// a read failure, never a conversion. Reads answer from memory; a write reaches
// memory only once it is safely persisted, so a failed write changes nothing.

#include "platform/preferences/pref_result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace corvane::platform {

enum class PreferenceKind { text, flag, real, textList };

// The alternative's index is the PreferenceKind.
using PreferenceValue = std::variant<QString, bool, double, QStringList>;

PreferenceKind kindOf(const PreferenceValue& value);
QString kindName(PreferenceKind kind);

class PreferenceStore : public QObject {
    Q_OBJECT

public:
    // Name under which the runner's registrar offers the store.
    static constexpr const char* kServiceName = "preferences";

    using QObject::QObject;
    ~PreferenceStore() override;

    // The raw value under a key; nullopt when absent.
    virtual PrefResult<std::optional<PreferenceValue>> read(const QString& key) const = 0;
    virtual PrefStatus write(const QString& key, const PreferenceValue& value) = 0;
    // Removing an absent key succeeds.
    virtual PrefStatus remove(const QString& key) = 0;
    virtual PrefResult<QStringList> keys() const = 0;

    // Typed reads: nullopt when absent; a value of another kind is a failure.
    PrefResult<std::optional<QString>> readText(const QString& key) const;
    PrefResult<std::optional<bool>> readFlag(const QString& key) const;
    PrefResult<std::optional<double>> readReal(const QString& key) const;
    PrefResult<std::optional<QStringList>> readTextList(const QString& key) const;
    PrefResult<bool> contains(const QString& key) const;

    PrefStatus writeText(const QString& key, const QString& value) { return write(key, PreferenceValue(value)); }
    PrefStatus writeFlag(const QString& key, bool value) { return write(key, PreferenceValue(value)); }
    PrefStatus writeReal(const QString& key, double value) { return write(key, PreferenceValue(value)); }
    PrefStatus writeTextList(const QString& key, const QStringList& value) {
        return write(key, PreferenceValue(value));
    }
};

}  // namespace corvane::platform
