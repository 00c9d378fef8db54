#pragma once

#include "models/core/role.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace corvane::services {
class AccountCurrent;
}

namespace corvane::widgets {

// The role of the signed-in member; unknown when nobody is signed in.
models::Role currentRole(const services::AccountCurrent& account);
// Whether the signed-in member's role may use the capability.
bool roleCan(const services::AccountCurrent& account, models::Capability capability);

// The line a disabled gate shows over its section when no message is given;
// empty for the capabilities every member has.
QString roleGateDefaultLine(models::Capability capability);

enum class RoleGateMode { hide, disable };

// Shows its child when the signed-in role holds the capability. Otherwise, in
// `hide` mode the gate hides itself and takes no space (so its owner must not
// show or hide it); in `disable` mode it shows the line (the message, else the
// capability's default line; an empty message shows none) over the child at
// half opacity, which then ignores every click. Follows sign-ins at once.
class RoleGate final : public QWidget {
    Q_OBJECT

public:
    RoleGate(const services::AccountCurrent& account, models::Capability capability, QWidget* child, RoleGateMode mode,
             std::optional<QString> message = std::nullopt, QWidget* parent = nullptr);

    models::Capability capability() const { return _capability; }
    RoleGateMode mode() const { return _mode; }
    QWidget* child() const { return _child; }
    // Whether the child is usable now.
    bool allows() const { return _allows; }
    // The line shown over the dimmed child; empty when none.
    QString lineShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _rebuild();
    void _applyTheme();
    void _blockFocus(bool block);

    const services::AccountCurrent& _account;
    models::Capability _capability;
    QPointer<QWidget> _child;
    RoleGateMode _mode;
    std::optional<QString> _message;
    QLabel* _line = nullptr;
    bool _allows = true;
    bool _hiddenByGate = false;
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> _savedFocus;
};

}  // namespace corvane::widgets
