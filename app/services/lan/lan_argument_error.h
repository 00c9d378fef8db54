#pragma once

// The argument error of the local-network crypto: which argument was wrong, why,
// and the offending value (a length or an id, never secret bytes).

#include <QString>

#include <stdexcept>

namespace corvane::services {

class LanArgumentError : public std::invalid_argument {
public:
    LanArgumentError(QString name, QString message, qint64 invalidValue);
    LanArgumentError(QString name, QString message);

    const QString& name() const { return _name; }
    const QString& message() const { return _message; }
    bool hasInvalidValue() const { return _hasValue; }
    qint64 invalidValue() const { return _invalidValue; }

private:
    QString _name;
    QString _message;
    qint64 _invalidValue = 0;
    bool _hasValue = false;
};

}  // namespace corvane::services
