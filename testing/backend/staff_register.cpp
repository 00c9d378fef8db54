#include "backend/staff_register.h"

#include "backend/office_state.h"

namespace corvane::backend {

namespace {

// The application finds each kind of settings board by its name or by a set tag holding
// its word, in any letter case; the register's own sets are tagged with these.
constexpr const char* registerTags[] = {"staffday", "staffreasons"};
constexpr const char* otherKindsWords[] = {"accountsettings", "floorplan", "roomstates", "statuslist", "quickreplies"};

std::optional<HttpResponse> notTheRegisters(const char* why) {
    return HttpResponse::error(
        403, QStringLiteral("the staff register holds only its own sets: %1").arg(QLatin1String(why)));
}

// Every key the application would read as the set's tag (it reads keys in any letter case).
bool tagsAreTheRegisters(const Json& set) {
    bool tagged = false;
    for (const auto& [key, value] : set.items()) {
        if (fromStd(key).compare(QLatin1String("tag"), Qt::CaseInsensitive) != 0) continue;
        if (!value.is_string()) return false;
        const QString tag = fromStd(value.get<std::string>()).toLower();
        for (const char* word : otherKindsWords)
            if (tag.contains(QLatin1String(word))) return false;
        bool own = false;
        for (const char* prefix : registerTags) own = own || tag.startsWith(QLatin1String(prefix));
        if (!own) return false;
        tagged = true;
    }
    return tagged;
}

}  // namespace

std::optional<HttpResponse> staffRegisterRefusal(const QString& name, const Json& itemSets) {
    if (!itemSets.is_array()) return std::nullopt;
    if (itemSets.size() > std::size(registerTags)) return notTheRegisters("a staff set and a reasons set");
    for (const Json& set : itemSets)
        if (!set.is_object() || !tagsAreTheRegisters(set)) return notTheRegisters("sets tagged for the register");
    if (Layout::sizeOf(name, itemSets) > maxStaffRegisterBytes)
        return HttpResponse::error(
            413, QStringLiteral("staff register too large: at most %1 bytes").arg(maxStaffRegisterBytes));
    return std::nullopt;
}

}  // namespace corvane::backend
