/*
 * Builds a column of large buttons in a dialog and turns the pressed one into a choice for a
 * waiting coroutine. configChooserDialog only lays the buttons out and wires their callbacks; it
 * does not show the dialog. chooseConfig supplies callbacks that close the dialog with a numeric
 * result, shows it, and maps that number back to the enum.
 */
#include "screens/main/header/config_chooser.h"

#include "ui/themed_button.h"
#include "widgets/staff/dialog_parts.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace corvane::screens {

namespace {

constexpr int kWidth = 320;
constexpr int kSpacing = 8;
constexpr double kFontSize = 22;
constexpr double kMinHeight = 56;

widgets::CorvButton* chooserButton(const QString& label, widgets::CorvStyleFor style, QWidget* parent) {
    auto* button = new widgets::CorvButton(label, std::move(style), parent);
    button->setFontSize(kFontSize);
    button->setMinHeight(kMinHeight);
    button->setAutoSize(true);
    // The widget's own minimum height, which layouts respect; it takes whole pixels, hence the
    // cast.
    button->setMinimumHeight(int(kMinHeight));
    return button;
}

}  // namespace

ui::AppDialog* configChooserDialog(QWidget* context, const QList<ConfigChooserItem>& items) {
    auto* dialog = new ui::AppDialog(context);
    dialog->setObjectName(QStringLiteral("configChooser"));
    dialog->setWindowTitle(QStringLiteral("Settings"));
    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(kSpacing);
    column->addWidget(widgets::dialogTitle(QStringLiteral("Settings"), dialog));
    auto* body = new QWidget(dialog);
    body->setFixedWidth(kWidth);
    auto* buttons = new QVBoxLayout(body);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(kSpacing);
    for (const ConfigChooserItem& item : items) {
        auto* button = chooserButton(item.label, item.style, body);
        button->setObjectName(QStringLiteral("config-") + item.label);
        // The callback is passed on as it is: pressing an entry closes the dialog only if the
        // callback does so, while "Cancel" below rejects it itself.
        button->setOnPressed(item.onTap);
        buttons->addWidget(button);
    }
    auto* cancel = chooserButton(QStringLiteral("Cancel"), ui::neutralStyle, body);
    cancel->setObjectName(QStringLiteral("config-Cancel"));
    QPointer<ui::AppDialog> guard(dialog);
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    buttons->addWidget(cancel);
    column->addWidget(body);
    return dialog;
}

QCoro::Task<std::optional<ConfigChoice>> chooseConfig(QWidget* context) {
    // The buttons close the dialog once it exists.
    auto holder = std::make_shared<QPointer<ui::AppDialog>>();
    // The callbacks are made before the dialog, so they share a holder that is filled in
    // afterwards. It holds a guarded pointer and does not own the dialog, so a late press finds
    // null and does nothing.
    auto choose = [holder](ConfigChoice choice) {
        return [holder, choice] {
            // Shifted by one because a rejected dialog returns 0, which is also the value of the
            // first choice. For example, health is 2, closes with 3 and is read back as 3 - 1 = 2.
            if (*holder) (*holder)->done(1 + int(choice));
        };
    };
    const QList<ConfigChooserItem> items = {
        {QStringLiteral("Setup"), ui::goStyle, choose(ConfigChoice::buttons)},
        {QStringLiteral("Account"), ui::goStyle, choose(ConfigChoice::account)},
        {QStringLiteral("Network Health"), ui::goStyle, choose(ConfigChoice::health)},
        {QStringLiteral("About"), ui::goStyle, choose(ConfigChoice::about)},
    };
    // The holder has to be filled before the dialog is shown, or the entries would have nothing to
    // close.
    ui::AppDialog* dialog = configChooserDialog(context, items);
    *holder = dialog;
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The bounds match the four choices, 1 to 4; a new enum value needs the upper bound raised
    // too, or picking it counts as a cancel.
    if (!result || *result < 1 || *result > 4) co_return std::nullopt;
    const std::optional<ConfigChoice> choice = ConfigChoice(*result - 1);
    co_return choice;
}

}  // namespace corvane::screens
