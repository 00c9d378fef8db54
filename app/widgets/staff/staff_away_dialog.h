#pragma once

// Asks why a staff member is away and through which day.

#include "models/core/timestamp.h"
#include "platform/life_token.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QPushButton;

namespace corvane::widgets {

struct StaffAwayChoice {
    QDate lastDay;
    QString reason;
};

// "Jan 5": the month's English abbreviation and the day of the month.
QString shortDayText(const QDate& date);

class StaffAwayDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    StaffAwayDialog(const QString& name, models::Timestamp now, const QStringList& reasons, QWidget* parent = nullptr);
    ~StaffAwayDialog() override;

    const QString& reason() const { return _reason; }
    const QDate& lastDay() const { return _lastDay; }
    QDate firstAllowed() const { return _today; }
    QDate lastAllowed() const { return _today.addYears(1); }
    // Set once "Set away" closes the dialog.
    const std::optional<StaffAwayChoice>& choice() const { return _choice; }

    void chooseReason(const QString& reason);
    void chooseLastDay(const QDate& day);

private:
    QCoro::Task<> _pickDay();
    void _refresh();

    QDate _today;
    QString _reason;
    QDate _lastDay;
    QList<QPushButton*> _reasonButtons;
    QPushButton* _dayButton = nullptr;
    std::optional<StaffAwayChoice> _choice;
    platform::LifeToken _life;
};

// The choice, or none when cancelled (or the screen went away).
QCoro::Task<std::optional<StaffAwayChoice>> showStaffAwayDialog(QWidget* context, QString name, models::Timestamp now,
                                                                QStringList reasons);

}  // namespace corvane::widgets
