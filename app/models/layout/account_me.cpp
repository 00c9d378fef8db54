/*
 * Builds the member profile from an account answer, a sign-in or its stored JSON, and writes it
 * back to text. Each factory gives none when there is no account uid, so a profile made through
 * them has one. The account answer and the sign-in lower-case the email, while the stored form is
 * read back as written. encode and decode wrap toJson and fromJson, and isOwnerLogin relies on the
 * owner email already being lower-case.
 */
#include "models/layout/account_me.h"

namespace corvane::models {

std::optional<QString> nonEmptyText(const Json* value) {
    if (!value || value->is_null()) return std::nullopt;
    const QString text = textOf(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

AccountMe::AccountMe(const QString& accountUid, const QString& email, const std::optional<QString>& name, Role role,
                     const std::optional<QString>& ownerEmail, const std::optional<QString>& ownerName)
    : SharedRecord(AccountMeData{accountUid, email, name, role, ownerEmail, ownerName}) {}

std::optional<AccountMe> AccountMe::fromAccountJson(const Json& map, const QString& fallbackUid) {
    const Json* me = exact(map, "me");
    if (!me || !me->is_object()) return std::nullopt;
    const Json* uidValue = exact(map, "accountUid");
    // The fallback serves only a missing or null uid. A value that is present but has empty text
    // is not replaced and ends in none on the next line.
    const QString uid = (uidValue && !uidValue->is_null()) ? textOf(uidValue) : fallbackUid;
    if (uid.isEmpty()) return std::nullopt;
    std::optional<QString> ownerEmail;
    std::optional<QString> ownerName;
    const Json* owner = exact(map, "owner");
    // Without an owner object both owner fields stay empty, and isOwnerLogin then decides by the
    // role alone.
    if (owner && owner->is_object()) {
        ownerEmail = nonEmptyText(exact(*owner, "email"));
        // Needed for isOwnerLogin, which lower-cases the member's email but compares the owner's
        // as it stands.
        if (ownerEmail) ownerEmail = ownerEmail->toLower();
        ownerName = nonEmptyText(exact(*owner, "name"));
    }
    return AccountMe(uid, textOf(exact(*me, "email")).toLower(), nonEmptyText(exact(*me, "name")),
                     parseRole(exact(*me, "role")), ownerEmail, ownerName);
}

std::optional<AccountMe> AccountMe::fromLogin(const std::optional<QString>& accountUid, const QString& email,
                                              const std::optional<QString>& roleText) {
    if (!accountUid || accountUid->isEmpty()) return std::nullopt;
    // A sign-in supplies neither a display name nor owner details, so these stay empty in this
    // first profile.
    return AccountMe(*accountUid, email.toLower(), std::nullopt, parseRole(roleText));
}

std::optional<AccountMe> AccountMe::fromJson(const Json& map) {
    const QString uid = textOf(exact(map, "accountUid"));
    if (uid.isEmpty()) return std::nullopt;
    return AccountMe(uid, textOf(exact(map, "email")), nonEmptyText(exact(map, "name")), parseRole(exact(map, "role")),
                     nonEmptyText(exact(map, "ownerEmail")), nonEmptyText(exact(map, "ownerName")));
}

Json AccountMe::toJson() const {
    Json out = Json::object();
    out["accountUid"] = toUtf8(_d().accountUid);
    out["email"] = toUtf8(_d().email);
    // Absent optional fields are left out rather than written as null; fromJson reads a missing
    // key as none, so they survive the round trip.
    if (_d().name) out["name"] = toUtf8(*_d().name);
    const auto wire = RoleLabel::wire(_d().role);
    // A role without a wire text is stored as an explicit null, so the key is present in every
    // case.
    out["role"] = wire ? Json(toUtf8(*wire)) : Json(nullptr);
    if (_d().ownerEmail) out["ownerEmail"] = toUtf8(*_d().ownerEmail);
    if (_d().ownerName) out["ownerName"] = toUtf8(*_d().ownerName);
    return out;
}

// With the replace handler, invalid UTF-8 becomes U+FFFD; the library's default handler would
// throw instead. The indent of -1 keeps the text on one line.
QString AccountMe::encode() const { return toQString(toJson().dump(-1, ' ', false, Json::error_handler_t::replace)); }

std::optional<AccountMe> AccountMe::decode(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    const auto json = parseJson(*text);
    // Valid JSON such as a list or a bare number is turned away here, because fromJson looks up
    // keys and expects an object.
    if (!json || !json->is_object()) return std::nullopt;
    return fromJson(*json);
}

bool AccountMe::isOwnerLogin() const {
    // An owner role alone is not enough when an owner email is known: it must equal the member's
    // own, so an owner-role login under a different address gives false.
    return _d().role == Role::owner && (!_d().ownerEmail || *_d().ownerEmail == _d().email.toLower());
}

QString AccountMe::toString() const {
    QString out = QStringLiteral("AccountMe(") + _d().email + QStringLiteral(" on ") + _d().accountUid +
                  QStringLiteral(" as ") + RoleLabel::name(_d().role);
    if (_d().ownerEmail) out += QStringLiteral(", owner ") + *_d().ownerEmail;
    return out + u')';
}

AccountChoice::AccountChoice(const QString& uid, Role role, const QString& status, const std::optional<QString>& name)
    : SharedRecord(AccountChoiceData{uid, role, status, name}) {}

AccountChoice AccountChoice::withName(const std::optional<QString>& name) const {
    // An unchanged name returns this same record; otherwise a new one is built with the uid, role
    // and status carried over. Passing none clears the name.
    if (name == _d().name) return *this;
    return AccountChoice(_d().uid, _d().role, _d().status, name);
}

}  // namespace corvane::models
