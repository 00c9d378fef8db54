#pragma once

// "Start a new day?": the room list's confirmation before the patient numbers
// restart and everybody still on the list is checked out.

#include "widgets/room_list/room_list_style.h"

#include <QCoroTask>
#include <QString>

class QWidget;

namespace corvane::widgets::room_list {

// True only for "New day"; "Not yet" and any other way of closing are false.
QCoro::Task<bool> askNewDay(QWidget* context, QString body, ListColors colors);

}  // namespace corvane::widgets::room_list
