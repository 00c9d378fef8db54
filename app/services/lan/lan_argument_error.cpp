/*
 * Keeps the argument's name, the reason and an optional number as fields, and joins them into the
 * what() text.
 */
#include "services/lan/lan_argument_error.h"

namespace corvane::services {

namespace {

std::string argumentText(const QString& name, const QString& message, const QString& value) {
    QString text = QStringLiteral("Invalid argument (%1): %2").arg(name, message);
    if (!value.isEmpty()) text += QStringLiteral(": ") + value;
    return text.toStdString();
}

}  // namespace

// The base is initialised before the members, so argumentText still sees both strings before they
// are moved. For example: "Invalid argument (material): must be 32 bytes: 31".
LanArgumentError::LanArgumentError(QString name, QString message, qint64 invalidValue)
    : std::invalid_argument(argumentText(name, message, QString::number(invalidValue))),
      _name(std::move(name)),
      _message(std::move(message)),
      _invalidValue(invalidValue),
      _hasValue(true) {}

LanArgumentError::LanArgumentError(QString name, QString message)
    : std::invalid_argument(argumentText(name, message, {})), _name(std::move(name)), _message(std::move(message)) {}

}  // namespace corvane::services
