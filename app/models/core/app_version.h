#pragma once

// A dotted application version such as 2.10.1 (build information after "+" is ignored).

#include <QList>
#include <QString>

#include <optional>

namespace corvane::models {

class AppVersion {
public:
    // None for null or blank text, an empty part, or a part that is no
    // non-negative integer.
    static std::optional<AppVersion> tryParse(const QString& text);

    const QList<qint64>& parts() const { return _parts; }
    // Part by part, a missing part counting as 0: -1, 0 or 1.
    int compareTo(const AppVersion& other) const;
    QString toString() const;

    friend bool operator==(const AppVersion& a, const AppVersion& b) { return a.compareTo(b) == 0; }
    friend bool operator<(const AppVersion& a, const AppVersion& b) { return a.compareTo(b) < 0; }

private:
    explicit AppVersion(QList<qint64> parts) : _parts(std::move(parts)) {}
    QList<qint64> _parts;
};

// Whether the latest version is newer than the current one; false when either does not parse.
bool isUpdateAvailable(const QString& current, const QString& latest);

}  // namespace corvane::models
