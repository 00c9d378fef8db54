/*
 * Turns role text into a Role, turns a Role back into words, and decides what a role may do. JSON
 * values are converted to text first, so both parseRole overloads end in the same word comparison,
 * and can then works on the enum alone.
 */
#include "models/core/role.h"

namespace corvane::models {

std::optional<QString> RoleLabel::wire(Role role) {
    switch (role) {
        case Role::owner: return QStringLiteral("owner");
        case Role::admin: return QStringLiteral("admin");
        case Role::member: return QStringLiteral("member");
        case Role::unknown: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> RoleLabel::display(Role role) {
    switch (role) {
        case Role::owner: return QStringLiteral("Owner");
        case Role::admin: return QStringLiteral("Admin");
        case Role::member: return QStringLiteral("Member");
        case Role::unknown: return std::nullopt;
    }
    return std::nullopt;
}

// wire has no word for unknown, so the fallback supplies one; parseRole reads that word back as
// unknown because it matches no role.
QString RoleLabel::name(Role role) { return wire(role).value_or(QStringLiteral("unknown")); }

bool can(Role role, Capability capability) {
    switch (role) {
        case Role::owner: return true;
        case Role::admin:
        // A role word that parseRole does not recognise therefore gets an admin's rights.
        case Role::unknown: return capability != Capability::billing;
        case Role::member:
            switch (capability) {
                case Capability::sendPage:
                case Capability::acknowledgePage:
                case Capability::chooseListeningChannels:
                case Capability::chooseSendChannel:
                case Capability::deviceLocalPrefs: return true;
                // A capability newly added to the enum is denied to members until it is listed
                // above, while the other roles get it at once.
                default: return false;
            }
    }
    return false;
}

Role parseRole(const std::optional<QString>& text) {
    if (!text) return Role::unknown;
    const QString word = text->trimmed().toLower();
    if (word == QLatin1String("owner")) return Role::owner;
    if (word == QLatin1String("admin")) return Role::admin;
    if (word == QLatin1String("member")) return Role::member;
    return Role::unknown;
}

Role parseRole(const Json* value) {
    if (!value || value->is_null()) return Role::unknown;
    return parseRole(std::optional<QString>(textOf(value)));
}

}  // namespace corvane::models
