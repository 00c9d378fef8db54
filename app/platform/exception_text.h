#pragma once

#include <QString>

#include <exception>

namespace corvane::platform {

// The message of a caught failure for log lines and notes: what() of a standard
// exception, else `fallback` (also for an empty pointer).
QString exceptionText(const std::exception_ptr& error, const QString& fallback = QStringLiteral("unknown error"));

}  // namespace corvane::platform
