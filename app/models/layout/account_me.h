#pragma once

// The signed-in member's profile and the accounts a login may choose from.

#include "models/core/json_read.h"
#include "models/core/role.h"
#include "models/core/shared_record.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvane::models {

struct AccountMeData {
    QString accountUid;
    QString email;
    std::optional<QString> name;
    Role role;
    std::optional<QString> ownerEmail;
    std::optional<QString> ownerName;

    friend bool operator==(const AccountMeData&, const AccountMeData&) = default;
};

class AccountMe : public SharedRecord<AccountMeData> {
public:
    AccountMe(const QString& accountUid, const QString& email, const std::optional<QString>& name, Role role,
              const std::optional<QString>& ownerEmail = std::nullopt,
              const std::optional<QString>& ownerName = std::nullopt);

    const QString& accountUid() const { return _d().accountUid; }
    const QString& email() const { return _d().email; }
    const std::optional<QString>& name() const { return _d().name; }
    Role role() const { return _d().role; }
    const std::optional<QString>& ownerEmail() const { return _d().ownerEmail; }
    const std::optional<QString>& ownerName() const { return _d().ownerName; }

    // The account endpoint's answer ({"accountUid", "me": {...}, "owner": {...}});
    // none without a "me" object or without any account uid.
    static std::optional<AccountMe> fromAccountJson(const Json& map, const QString& fallbackUid);
    // A first profile from a sign-in; none without an account uid.
    static std::optional<AccountMe> fromLogin(const std::optional<QString>& accountUid, const QString& email,
                                              const std::optional<QString>& roleText);
    // The stored form; none without an account uid.
    static std::optional<AccountMe> fromJson(const Json& map);
    Json toJson() const;
    QString encode() const;
    // Never throws: empty text, text that is not JSON and non-objects give none.
    static std::optional<AccountMe> decode(const std::optional<QString>& text);

    // The owner signed in with their own login.
    bool isOwnerLogin() const;
    QString toString() const;
};

struct AccountChoiceData {
    QString uid;
    Role role;
    QString status;
    std::optional<QString> name;

    friend bool operator==(const AccountChoiceData&, const AccountChoiceData&) = default;
};

// One account a login belongs to.
class AccountChoice : public SharedRecord<AccountChoiceData> {
public:
    AccountChoice(const QString& uid, Role role, const QString& status = {},
                  const std::optional<QString>& name = std::nullopt);

    const QString& uid() const { return _d().uid; }
    Role role() const { return _d().role; }
    // The membership status as reported; "removed" choices are not offered.
    const QString& status() const { return _d().status; }
    const std::optional<QString>& name() const { return _d().name; }

    AccountChoice withName(const std::optional<QString>& name) const;
};

// Null gives none; otherwise the value's text form trimmed, none when empty.
std::optional<QString> nonEmptyText(const Json* value);

}  // namespace corvane::models
