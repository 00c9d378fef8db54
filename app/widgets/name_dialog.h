#pragma once

// The dialog that asks for a name (a new or renamed channel, a board's column): its
// title, the field under its label, a line for a refusal, and Cancel beside the
// confirm button. The screen that asks gives the texts, its look and the rule; the
// dialog trims what was typed, asks the rule, and closes with the name or stays open.

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QShowEvent;

namespace corvane::widgets {

enum class NameDialogLook {
    // Its own column at the dialogs' width, the field in the theme's text-field style
    // and flat text buttons at the trailing edge.
    plain,
    // The setup screen's dialog frame and its two raised buttons sharing the width.
    setup,
};

// The words of one screen's name dialog, and the object names of its parts.
struct NameDialogTexts {
    QString dialogKey;
    QString title;
    QString label;
    QString confirm;
    QString fieldKey;
    QString cancelKey;
    QString confirmKey;
    QString errorKey;
};

class NameDialog : public ui::AppDialog {
    Q_OBJECT

public:
    // The refusal of a trimmed name, none when it is accepted; an empty refusal keeps
    // the dialog open with no line shown.
    using Rule = std::function<std::optional<QString>(const QString&)>;

    struct Spec {
        NameDialogTexts texts;
        NameDialogLook look = NameDialogLook::plain;
        QString initial;
        Rule rule;
        // Words start with a capital as they are typed.
        bool capitalizeWords = false;
    };

    explicit NameDialog(Spec spec, QWidget* parent = nullptr);

    // Trims the text and asks the rule: closes with the name, or shows the refusal.
    void submit();
    const std::optional<QString>& name() const { return _name; }
    QLineEdit* field() const { return _field; }
    // The refusal on show; empty when none is.
    QString errorShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _capitalizeWords(const QString& text);

    Rule _rule;
    QLineEdit* _field = nullptr;
    QLabel* _error = nullptr;
    std::optional<QString> _name;
};

// Shows the dialog and answers the name it closed with; none for Cancel or any other
// way of closing.
QCoro::Task<std::optional<QString>> askName(NameDialog* dialog);

}  // namespace corvane::widgets
