#pragma once

#include "ui/app_dialog.h"
#include "widgets/corv_button.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::screens {

// One button of the settings chooser.
struct ConfigChooserItem {
    QString label;
    widgets::CorvStyleFor style;
    std::function<void()> onTap;
};

// What the settings chooser returns; cancelling returns nothing.
enum class ConfigChoice { buttons, account, health, about };

// The dialog titled "Settings": a column 320 wide of full-width buttons 8 apart,
// each 56 high at least with a 22 px auto-sized label, then "Cancel", which
// closes it with no choice.
ui::AppDialog* configChooserDialog(QWidget* context, const QList<ConfigChooserItem>& items);

// Shows the chooser with the four entries; none when cancelled or the screen went away.
QCoro::Task<std::optional<ConfigChoice>> chooseConfig(QWidget* context);

}  // namespace corvane::screens
