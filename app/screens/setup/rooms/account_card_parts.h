#pragma once

// The pieces the Rooms tab's account cards share: a section body whose ready
// page is a plain holder the card refills, and the fixed-size buttons under it.

#include "widgets/corv_button.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace corvane::screens::setup {

class SectionBody;

// A body whose ready page is a plain holder the section refills.
SectionBody* holderBody(const QString& key, std::function<void()> onRetry);
// Empties a holder the section refills; the old content goes after the event that asked.
QVBoxLayout* clearedHolder(SectionBody* body);
widgets::CorvButton* fixedButton(const QString& label, const QString& key, int width, widgets::CorvStyleFor style,
                                 std::function<void()> onPressed, QWidget* parent);

}  // namespace corvane::screens::setup
