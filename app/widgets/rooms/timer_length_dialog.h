#pragma once

// Asks for a timer length in minutes and seconds: from 1 s to 999 min 59 s.

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class QLineEdit;
class QPushButton;

namespace corvane::widgets {

// Minutes × 60 + seconds, each trimmed and read as a whole number (0 when it
// does not read); under 1 s is no length.
std::optional<std::chrono::seconds> timerLengthFrom(const QString& minutes, const QString& seconds);

class TimerLengthDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    TimerLengthDialog(const QString& title, const QString& action, QWidget* parent = nullptr);

    QLineEdit* minutesField() const { return _minutes; }
    QLineEdit* secondsField() const { return _seconds; }
    QPushButton* actionButton() const { return _action; }
    std::optional<std::chrono::seconds> length() const;
    // Set once the action closes the dialog.
    const std::optional<std::chrono::seconds>& chosen() const { return _chosen; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    void _submit();

    QLineEdit* _minutes;
    QLineEdit* _seconds;
    QPushButton* _action;
    std::optional<std::chrono::seconds> _chosen;
};

// The length, or none when cancelled (or the screen went away).
QCoro::Task<std::optional<std::chrono::seconds>> askTimerLength(QWidget* context, QString title,
                                                                QString action = QStringLiteral("Start"));

}  // namespace corvane::widgets
