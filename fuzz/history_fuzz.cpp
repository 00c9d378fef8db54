// Reads any bytes as a signal-list (history) answer.

#include "fuzz_input.h"
#include "models/signals/seeded_signal.h"
#include "models/signals/signal_rules.h"

using namespace corvane::models;

namespace corvane::fuzz::history_fuzz {

int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    // Items may lack a creation time, so the time is formatted only when there is one.
    for (const auto& seeded : parseSignalListItems(*json)) {
        (void)segmentValues(seeded.signal().composedMessage());
        if (seeded.signal().created()) (void)seeded.signal().created()->toIsoUtc();
    }
    // An object is read a second time as one single item, whatever the list reader made of it.
    if (json->is_object()) (void)SeededSignal::fromSignalListItem(*json);
    return 0;
}

}  // namespace corvane::fuzz::history_fuzz
