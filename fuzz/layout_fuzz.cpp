// Reads any bytes as a layout document and writes it back.

#include "fuzz_input.h"
#include "models/layout/layout.h"
#include "models/layout/layout_purposes.h"

using namespace corvane::models;

namespace corvane::fuzz::layout_fuzz {

int run(const uint8_t* data, size_t size) {
    const auto json = parseJson(corvane::fuzz::asText(data, size));
    if (!json) return 0;
    const Layout layout = Layout::fromJson(*json);
    // The cache form is built from the parsed layout, not from the raw input, and has to be both
    // writable as text and readable again.
    const Json cached = layout.toCacheJson();
    corvane::fuzz::dumpAll(cached);
    (void)Layout::fromJson(cached);
    const auto visible = visibleItemSets(layout.itemSets());
    // Purposes are worked out from the visible sets alone, while the loop further down walks all
    // the sets of the layout, so items in sets left out here are exercised too.
    const auto purposes = LayoutPurposes::of(visible, std::nullopt);
    for (auto p : {ButtonPurpose::who, ButtonPurpose::what, ButtonPurpose::detail, ButtonPurpose::where}) {
        (void)purposes.valuesOf(p);
        (void)purposes.mainColumnOf(p);
    }
    for (const auto& set : layout.itemSets()) {
        for (const auto& item : set.items()) {
            (void)item.extendedSound();
            (void)item.pickupOverride();
            (void)item.withHidden(!item.isHidden()).withPickupOverride(true).withPurpose(ButtonPurpose::detail);
        }
    }
    return 0;
}

}  // namespace corvane::fuzz::layout_fuzz
