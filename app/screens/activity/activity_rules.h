#pragma once

#include "services/activity/activity_data.h"

#include <QString>

namespace corvane::screens {

// The rooms panel's title: "Busiest rooms", "<A> and <B> get half of pages", or "<A> is paged most".
QString roomsTitle(const services::ActivityData& data);
// 2 when the first two rooms carry 30 % of pages or more, else 1 (0 without rooms).
int roomsHighlight(const services::ActivityData& data);
// The rooms and people panels stand side by side from 640 wide.
bool panelsSideBySide(int width);

}  // namespace corvane::screens
