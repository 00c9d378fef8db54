/*
 * Turns the exceptions of incoming steps into warnings of one logging category, taking the type
 * and message from describeAlertError.
 */
#include "services/incoming/incoming_log.h"

#include "services/alerts/alert_errors.h"

namespace corvane::services {

Q_LOGGING_CATEGORY(lcIncoming, "corvane.incoming")

void logIncomingStepFailure(std::exception_ptr error) {
    qCWarning(lcIncoming).noquote() << QStringLiteral("Corvane: incoming step failed: ") +
                                           describeAlertError(std::move(error)).message;
}

// The error is described once before the branch because it is moved from. Without text, a failed
// raise reads "Corvane: bring to front failed (type)".
void logIncomingFailure(const char* what, std::exception_ptr error, bool withText) {
    const AlertErrorText text = describeAlertError(std::move(error));
    if (withText)
        qCWarning(lcIncoming).noquote()
            << QStringLiteral("Corvane: %1 failed (%2): %3").arg(QLatin1String(what), text.type, text.message);
    else
        qCWarning(lcIncoming).noquote()
            << QStringLiteral("Corvane: %1 failed (%2)").arg(QLatin1String(what), text.type);
}

}  // namespace corvane::services
