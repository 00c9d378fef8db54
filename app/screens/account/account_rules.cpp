/*
 * Turns settings and identity into plain display values. Nothing is stored and no widget is
 * touched, so the same input gives the same view.
 */
#include "screens/account/account_rules.h"

#include "models/core/role.h"

namespace corvane::screens {

LanRowsView lanRowsView(const LanRowsInputs& in) {
    LanRowsView view;
    view.visible = !in.loading;
    // Only a stored "off" for the account forces this device off; never written, or unknown, does not.
    const bool forcedOff = !in.accountUnreadable && in.account == std::optional<bool>(false);
    if (forcedOff) {
        // Only the display is forced off; the device's own choice in the input is left as it was
        // and shows again once the account allows it.
        view.deviceChecked = false;
        view.deviceEnabled = false;
        view.deviceLine = QStringLiteral("Turned off for the whole account, so this device cannot use it.");
    } else {
        view.deviceChecked = in.device;
        view.deviceLine = QStringLiteral(
            "Faster, and keeps working if the internet goes down. Pages always go over the internet too, so turning "
            "this off never stops a page arriving.");
    }
    view.accountNotLoaded = in.accountUnreadable;
    // A setting never written counts as on. With a stored "off" this box is unchecked but still
    // enabled, so the account can be switched back on.
    view.accountChecked = in.account != std::optional<bool>(false);
    view.accountEnabled = !in.savingAccount && !in.accountUnreadable;
    return view;
}

IdentityView identityView(const std::optional<QString>& email, const std::optional<models::AccountMe>& me) {
    IdentityView view;
    view.visible = email.has_value();
    const bool named = me && me->name() && !me->name()->isEmpty();
    // Without a name the e-mail moves up to the name line and the third line stays empty, so it is
    // not shown twice.
    view.name = named ? *me->name() : email.value_or(QString());
    view.email = named ? email.value_or(QString()) : QString();
    if (me) view.tag = models::RoleLabel::display(me->role()).value_or(QString());
    view.memberLine = me && me->role() == models::Role::member;
    return view;
}

QString signOutText(const std::optional<QString>& email) {
    if (email)
        return QStringLiteral("Signs ") + *email +
               QStringLiteral(" out of this device. You’ll need to sign in again to receive signals.");
    return QStringLiteral("Clears the stored session on this device. You’ll need to sign in again to receive signals.");
}

}  // namespace corvane::screens
