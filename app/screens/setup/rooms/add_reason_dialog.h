#pragma once

// Asks for a new reason for being away: one field of at most 24 characters.

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

namespace corvane::screens::setup {

inline constexpr int kAwayReasonMaxLength = 24;

class AddReasonDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    explicit AddReasonDialog(QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    // Closes with the text as typed.
    void submit();
    const std::optional<QString>& answer() const { return _answer; }

private:
    void _count();

    QLineEdit* _field = nullptr;
    QLabel* _counter = nullptr;
    std::optional<QString> _answer;
};

QCoro::Task<std::optional<QString>> askAwayReason(QWidget* context);

}  // namespace corvane::screens::setup
