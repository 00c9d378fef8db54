/*
 * Builds a card with one tile for each of four theme packs and turns a click on a tile into a
 * change of the application's theme. The tiles are connected while the card is built; a click
 * looks up the theme scope from the host widget, calls its pack setter, then starts loading the
 * device settings as a setup task. The host is also the QObject parent, so it owns this object.
 */
#include "screens/setup/this_screen/theme_card.h"

#include "screens/setup/shell/setup_task.h"
#include "screens/setup/this_screen/device_sections.h"
#include "screens/setup/this_screen/device_settings.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"

#include <QVBoxLayout>

namespace corvane::screens::setup {

ThemeCard::ThemeCard(DeviceSettings& settings, QWidget& host) : QObject(&host), _settings(settings), _host(host) {}

QWidget* ThemeCard::build() {
    const DeviceSection section =
        deviceSection(DeviceGlyph::palette, QStringLiteral("Theme"),
                      QStringLiteral("This device only. Each device can use its own theme."), &_host);
    auto* tiles = new QWidget;
    auto* flow = new ui::FlowLayout(tiles, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const models::ThemePack pack : {models::ThemePack::classicDim, models::ThemePack::classicDaylight,
                                         models::ThemePack::spaDim, models::ThemePack::spaDaylight}) {
        auto* tile = new ThemeTile(pack, tiles);
        connect(tile, &QAbstractButton::clicked, this, [this, pack] { pickThemePack(pack); });
        _themeTiles << tile;
        flow->addWidget(tile);
    }
    section.body->addWidget(tiles);
    return section.card;
}

void ThemeCard::pickThemePack(models::ThemePack pack) {
    // A theme that reports another pack than the one asked for ends the pick before anything
    // changes.
    if (ui::themeFor(pack).pack() != pack) return;  // no theme for it yet
    ui::AppThemeScope* scope = ui::AppThemeScope::maybeOf(&_host);
    if (!scope || !scope->setPack()) return;
    // A copy: the setter rebuilds the scope.
    const ui::PackSetter setPack = scope->setPack();
    setPack(pack);
    startSetupTask(_settings.load(), QStringLiteral("Sound pack"));
}

}  // namespace corvane::screens::setup
