#pragma once

// What the first-run setup dialog answers: a business kind, a room count, staff
// names and, when the assistant drafted one, a starter set of its own.

#include "models/layout/starter_set.h"

#include <QStringList>

#include <optional>

namespace corvane::models {

struct FirstRunChoice {
    StarterKind kind = StarterKind::daySpa;
    int roomCount = 0;
    QStringList staffNames;
    std::optional<StarterSet> drafted;

    // The drafted set when there is one, else the kind's built-in set with
    // the room count and names.
    StarterSet set() const;
};

}  // namespace corvane::models
