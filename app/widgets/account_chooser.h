#pragma once

#include "models/layout/account_me.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::widgets {

// The button label of one account: its display name (or uid) and, for a known
// role, the role word in brackets.
QString accountChoiceLabel(const models::AccountChoice& choice);

// The dialog that lets the user pick the account this device is for. A tap
// outside or Escape does not close it; an account button closes it with that
// account, "Cancel" with nothing.
class AccountChooserDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    AccountChooserDialog(const QList<models::AccountChoice>& choices, QWidget* parent = nullptr);

    const std::optional<QString>& chosen() const { return _chosen; }

private:
    std::optional<QString> _chosen;
};

AccountChooserDialog* accountChooserDialog(QWidget* context, const QList<models::AccountChoice>& choices);

// Shows the chooser; the chosen account's uid, or none when cancelled (or the
// screen went away).
QCoro::Task<std::optional<QString>> showAccountChooser(QWidget* context, QList<models::AccountChoice> choices);

}  // namespace corvane::widgets
