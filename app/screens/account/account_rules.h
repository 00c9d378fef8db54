#pragma once

// What the account screen's local-network rows and identity line show, as
// plain values so the rules are tested without the screen.

#include "models/layout/account_me.h"

#include <QString>

#include <optional>

namespace corvane::screens {

struct LanRowsInputs {
    bool loading = true;
    bool device = true;
    // The account setting; absent when never written.
    std::optional<bool> account;
    // The account settings could not be read: their value is unknown.
    bool accountUnreadable = false;
    bool savingAccount = false;
};

struct LanRowsView {
    bool visible = false;
    bool deviceChecked = true;
    bool deviceEnabled = true;
    QString deviceLine;
    bool accountChecked = true;
    bool accountEnabled = true;
    // Shown instead of the account row's box, with Retry.
    bool accountNotLoaded = false;
};

LanRowsView lanRowsView(const LanRowsInputs& in);

struct IdentityView {
    bool visible = false;
    QString name;
    QString tag;    // "Owner", "Admin", "Member" or empty
    QString email;  // the third line; empty when the name is the e-mail
    bool memberLine = false;
};

IdentityView identityView(const std::optional<QString>& email, const std::optional<models::AccountMe>& me);

// The sign-out dialog's text.
QString signOutText(const std::optional<QString>& email);

}  // namespace corvane::screens
