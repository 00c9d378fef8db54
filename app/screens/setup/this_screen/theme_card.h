#pragma once

// The This device only tab's "Theme" card: a tile per theme pack; a tap sets
// the application's pack, then the sound pack is read again.

#include "models/layout/packs.h"

#include <QList>
#include <QObject>

class QWidget;

namespace corvane::screens::setup {

class DeviceSettings;
class ThemeTile;

class ThemeCard final : public QObject {
    Q_OBJECT

public:
    // `host` is the tab: its theme scope takes the pack.
    ThemeCard(DeviceSettings& settings, QWidget& host);

    // The card, for the tab to place (once).
    QWidget* build();
    // A theme tile's tap: through the application's pack setter, then the sound pack read again.
    void pickThemePack(models::ThemePack pack);

private:
    DeviceSettings& _settings;
    QWidget& _host;
    QList<ThemeTile*> _themeTiles;
};

}  // namespace corvane::screens::setup
