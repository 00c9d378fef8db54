#pragma once

#include <QString>

namespace corvane::runner {

// The application library for a runner in `programDir`: beside it in a build tree, else in
// an installed copy's library folder. The path beside the program when neither has it, so
// the load failure names the usual place.
QString applicationLibraryPath(const QString& programDir);

}  // namespace corvane::runner
