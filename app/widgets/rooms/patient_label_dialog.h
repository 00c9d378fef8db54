#pragma once

// Asks for a patient's name: initials or a short note, at most 8 characters.

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QLineEdit;

namespace corvane::widgets {

class PatientLabelDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    static constexpr int kMaxLength = 8;

    PatientLabelDialog(const QString& title, const QString& current, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    // Set once Save (or Enter in the field) closes the dialog: the trimmed text.
    const std::optional<QString>& answer() const { return _answer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _save();

    QLineEdit* _field;
    std::optional<QString> _answer;
};

// The trimmed text (an empty one too), or none when cancelled or the screen went away.
QCoro::Task<std::optional<QString>> askPatientLabel(QWidget* context, QString title, QString current);

}  // namespace corvane::widgets
