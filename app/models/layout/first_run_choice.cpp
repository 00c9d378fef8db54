/*
 * Resolves first-run answers to a starter set; a draft ignores room count and names.
 */
#include "models/layout/first_run_choice.h"

namespace corvane::models {

StarterSet FirstRunChoice::set() const {
    if (drafted) return *drafted;
    return customizeStarter(starterSetFor(kind), roomCount, names);
}

}  // namespace corvane::models
