/*
 * Turns the signed-in role into a yes or no for one capability and applies the answer to a wrapped
 * child. The constructor and each AccountCurrent::changed signal lead to _rebuild(), which asks
 * roleCan(), sets the line, then dims and blocks the child or hides the whole gate, depending on
 * the mode. Focus policies taken away while dimmed are kept in _savedFocus and given back when
 * access returns. The account object is held by reference and must outlive the gate.
 */
#include "widgets/role_gate.h"

#include "services/auth/account_service.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets {

using models::Capability;

models::Role currentRole(const services::AccountCurrent& account) {
    return account.current() ? account.current()->role() : models::Role::unknown;
}

bool roleCan(const services::AccountCurrent& account, Capability capability) {
    return models::can(currentRole(account), capability);
}

QString roleGateDefaultLine(Capability capability) {
    switch (capability) {
        case Capability::sendPage:
        case Capability::acknowledgePage:
        case Capability::chooseListeningChannels:
        case Capability::chooseSendChannel:
        // An empty line makes _rebuild() keep the label hidden, even when the child is dimmed.
        case Capability::deviceLocalPrefs: return {};
        case Capability::accountSettings:
            return QStringLiteral("Account settings are managed by an admin. You can sign out below.");
        case Capability::editBoard:
        case Capability::applyStarter:
            return QStringLiteral("Board editing is for admins. Your device settings are below.");
        case Capability::editEmergencyLayout: return QStringLiteral("The emergency layout is set by an admin.");
        case Capability::manageChannels:
        case Capability::editChannelPreferences: return QStringLiteral("Channels are managed by an admin.");
        case Capability::editRooms: return QStringLiteral("Rooms are set up by an admin.");
        case Capability::editQuickReplies: return QStringLiteral("Quick replies are set by an admin.");
        case Capability::designFloor: return QStringLiteral("The floor plan is designed by an admin.");
        case Capability::resetNumbers: return QStringLiteral("Only an admin can start a new day.");
        case Capability::manageTeam: return QStringLiteral("Team members are managed by an admin.");
        case Capability::billing: return QStringLiteral("Billing is managed by the account owner.");
    }
    return {};
}

RoleGate::RoleGate(const services::AccountCurrent& account, Capability capability, QWidget* child, RoleGateMode mode,
                   std::optional<QString> message, QWidget* parent)
    : QWidget(parent),
      _account(account),
      _capability(capability),
      _child(child),
      _mode(mode),
      _message(std::move(message)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _line = new QLabel(this);
    _line->setObjectName(QStringLiteral("role-gate-line"));
    _line->setWordWrap(true);
    ui::setTextStyle(_line, ui::TextStyle::meta);
    column->addWidget(_line);
    // The layout makes the gate the child's parent, so the child is deleted with it; a null child
    // leaves only the line.
    if (_child) column->addWidget(_child);
    connect(&account, &services::AccountCurrent::changed, this, &RoleGate::_rebuild);
    // Needs _line, which _rebuild() uses without a test, so it runs after the label is made.
    _rebuild();
}

void RoleGate::_blockFocus(bool block) {
    // A rebuild while already blocked keeps the first saved list.
    if (block && _savedFocus.isEmpty()) {
        // Nor can the keyboard reach a dimmed section: no part of it takes focus.
        QList<QWidget*> parts = _child->findChildren<QWidget*>();
        parts.prepend(_child);
        for (QWidget* part : parts) {
            // A part that took no focus before is not saved, so unblocking cannot make it
            // focusable.
            if (part->focusPolicy() == Qt::NoFocus) continue;
            _savedFocus.append({QPointer<QWidget>(part), part->focusPolicy()});
            part->setFocusPolicy(Qt::NoFocus);
            // Changing the policy does not take focus from a part that has it already.
            if (part->hasFocus()) part->clearFocus();
        }
    } else if (!block) {
        // A part deleted while dimmed has become a null QPointer and is skipped.
        for (const auto& [part, policy] : std::as_const(_savedFocus))
            if (part) part->setFocusPolicy(policy);
        _savedFocus.clear();
    }
}

void RoleGate::_applyTheme() {
    QPalette secondary = _line->palette();
    secondary.setColor(QPalette::WindowText, ui::AppThemeLookup::of(this).surfaces().textSecondary);
    _line->setPalette(secondary);
}

void RoleGate::showEvent(QShowEvent* event) {
    // The gate may have been made before it joined the window that holds the theme.
    _applyTheme();
    // Each show looks for the scope again; the unique connection keeps repeated shows from
    // stacking calls.
    if (auto* scope = ui::AppThemeScope::maybeOf(this))
        connect(scope, &ui::AppThemeScope::changed, this, &RoleGate::_applyTheme, Qt::UniqueConnection);
    QWidget::showEvent(event);
}

// isHidden() looks at the label's own state, so the text is reported even while the window is not
// on screen.
QString RoleGate::lineShown() const { return _line->isHidden() ? QString() : _line->text(); }

void RoleGate::_rebuild() {
    _allows = roleCan(_account, _capability);
    const QString line = _message ? *_message : roleGateDefaultLine(_capability);
    _applyTheme();
    _line->setText(line);
    const bool dimmed = !_allows && _mode == RoleGateMode::disable;
    _line->setVisible(dimmed && !line.isEmpty());
    if (_child) {
        _child->setAttribute(Qt::WA_TransparentForMouseEvents, dimmed);
        _blockFocus(dimmed);
        if (dimmed) {
            // The widget owns its effect and deletes the old one when another, or null, is set, so
            // repeated rebuilds do not pile up.
            auto* effect = new QGraphicsOpacityEffect(_child);
            effect->setOpacity(0.5);
            _child->setGraphicsEffect(effect);
        } else {
            _child->setGraphicsEffect(nullptr);
        }
    }
    const bool gone = !_allows && _mode == RoleGateMode::hide;
    // Acts only when the answer changes: two rebuilds in a row without access call hide() once.
    if (gone && !_hiddenByGate) {
        _hiddenByGate = true;
        hide();
    } else if (!gone && _hiddenByGate) {
        _hiddenByGate = false;
        // Shown with its parent; a gate without one must not become a window.
        if (parentWidget()) {
            show();
        } else {
            // Drops the mark left by hide(), so Qt does not count the gate as explicitly hidden
            // when it gets a parent later.
            setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        }
    }
}

}  // namespace corvane::widgets
