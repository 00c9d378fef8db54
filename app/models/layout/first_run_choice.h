#pragma once

// What the first-run setup dialog answers: a business kind, a room count, staff
// names and, when the assistant drafted one, a starter set of its own.

#include "models/layout/starter_set.h"

#include <QStringList>

#include <optional>

namespace corvane::models {

struct FirstRunChoice {
    StarterKind kind = StarterKind::daySpa;
    // Only when the kind's starter has numbered rooms; never for a drafted set.
    std::optional<int> roomCount;
    // The name fields as typed, blanks included (the set drops them).
    QStringList names;
    std::optional<StarterSet> drafted;

    // The drafted set when there is one, else the kind's built-in set with
    // the room count and names.
    StarterSet set() const;
};

}  // namespace corvane::models
