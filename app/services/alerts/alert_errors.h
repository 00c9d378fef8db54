#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace corvane::services {

// The primer was disposed while its probe was still out.
class PrimerDisposedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The kind and the text of a caught failure, for the "Corvane: … failed (<kind>): <text>" lines.
struct AlertErrorText {
    QString type;
    QString message;
};

AlertErrorText describeAlertError(std::exception_ptr error);

}  // namespace corvane::services
