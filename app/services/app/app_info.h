#pragma once

// The application's version and build number, fixed when it was built.

#include <QMap>
#include <QString>

namespace corvane::services {

// {"version": ..., "build": ...}.
QMap<QString, QString> defaultAppInfo();

}  // namespace corvane::services
