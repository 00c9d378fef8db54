#pragma once

// The keys' rules for a window and the dialogs opened over it, held in one place:
// - Enter presses the focused button as Space does. Qt's push buttons, tool buttons
//   and check boxes take only Space outside a dialog, and inside one Enter presses
//   on key down while Space presses on key up; every button here takes Enter as Space.
// - Tab leaves a multi-line field as it leaves every other control, instead of
//   typing a tab into it.
// The navigator owns one for its window.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvane::ui {

class KeyRules final : public QObject {
    Q_OBJECT

public:
    explicit KeyRules(QWidget* scope);
    ~KeyRules() override;

    // Whether Space presses the control: a Qt button, or a control a screen reader
    // hears as a button, check box or radio button with a press or toggle action.
    static bool pressedBySpace(QWidget* control);
    // Whether the key presses the focused control: Space, Enter, Return or Select.
    static bool activates(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _inScope(const QWidget* widget) const;

    QPointer<QWidget> _scope;
};

}  // namespace corvane::ui
