#include "widgets/staff/date_picker_dialog.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::widgets {

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& first, const QDate& last, QWidget* parent)
    : ui::AppDialog(parent), _calendar(new QCalendarWidget(this)) {
    setObjectName(QStringLiteral("date-picker"));
    // A screen reader names the dialog where its focus starts by its title.
    setWindowTitle(QStringLiteral("Choose a date"));
    auto* column = new QVBoxLayout(this);
    _calendar->setObjectName(QStringLiteral("date-picker-calendar"));
    _calendar->setDateRange(first, std::max(first, last));
    _calendar->setSelectedDate(std::clamp(initial, first, std::max(first, last)));
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    _calendar->setGridVisible(false);
    // Days outside the range cannot be picked; say so by greying them.
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    QPalette calendarPalette = _calendar->palette();
    calendarPalette.setColor(QPalette::Highlight, theme.status().accent);
    calendarPalette.setColor(QPalette::HighlightedText, Qt::white);
    // The calendar draws the days of the neighbouring months in the disabled
    // text colour, which a dark theme keeps bright: they must not look pickable.
    calendarPalette.setColor(QPalette::Disabled, QPalette::Text, theme.surfaces().textMuted);
    _calendar->setPalette(calendarPalette);
    // Weekends in the theme's text colour rather than the calendar's own red,
    // which reads as a warning.
    QTextCharFormat weekend;
    weekend.setForeground(theme.surfaces().text);
    _calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    _calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat outside;
    outside.setForeground(theme.surfaces().textMuted);
    for (int i = 1; i <= 42; ++i) {
        _calendar->setDateTextFormat(first.addDays(-i), outside);
        _calendar->setDateTextFormat(std::max(first, last).addDays(i), outside);
    }
    column->addWidget(_calendar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new ui::ThemedButton(QStringLiteral("Cancel"), ui::neutralStyle, 15, 12, this);
    cancel->setObjectName(QStringLiteral("date-picker-cancel"));
    cancel->setMinimumSize(96, 40);
    auto* ok = new ui::ThemedButton(QStringLiteral("OK"), ui::accentStyle, 15, 12, this);
    ok->setObjectName(QStringLiteral("date-picker-ok"));
    ok->setMinimumSize(96, 40);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    // A double click or Enter on a day picks it.
    connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate DatePickerDialog::selected() const { return _calendar->selectedDate(); }

QCoro::Task<std::optional<QDate>> showDatePicker(QWidget* context, QDate initial, QDate first, QDate last) {
    const QPointer<DatePickerDialog> dialog = new DatePickerDialog(initial, first, last, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result || *result != QDialog::Accepted || !dialog) co_return std::nullopt;
    const QDate picked = dialog->selected();
    co_return picked;
}

}  // namespace corvane::widgets
