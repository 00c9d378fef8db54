#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace corvane::services {

// A window step that found the window or the request in the wrong state.
class WindowStateError : public std::runtime_error {
public:
    explicit WindowStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A preference write or read of the window memory failed.
class WindowStoreError : public std::runtime_error {
public:
    explicit WindowStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The kind and the text of a caught failure, for the "(non-fatal, <kind>)" lines.
struct ErrorDescription {
    QString type;
    QString message;
};

ErrorDescription describeError(std::exception_ptr error);

}  // namespace corvane::services
