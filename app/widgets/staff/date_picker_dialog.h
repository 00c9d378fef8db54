#pragma once

// A calendar in a dialog: picks one day between two dates.

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class QCalendarWidget;

namespace corvane::widgets {

class DatePickerDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return _calendar; }
    QDate selected() const;

private:
    QCalendarWidget* _calendar;
};

// The picked day, or none when cancelled; `initial` is held within first and last.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* context, QDate initial, QDate first, QDate last);

}  // namespace corvane::widgets
