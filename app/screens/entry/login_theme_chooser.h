#pragma once

#include "models/layout/packs.h"

#include <QIcon>
#include <QWidget>

class QComboBox;

namespace corvane::screens {

// The packs in the order the chooser lists them.
const QList<models::ThemePack>& loginThemePacks();

// A swatch of three blank buttons in the first three of the pack's button
// styles (repeating when it has fewer).
QIcon themeSwatch(models::ThemePack pack);

// "Theme": a drop-down of the four packs showing the current one, and a note
// where to change it later. Enabled only when the theme scope above carries a
// pack setter; choosing a pack calls it.
class LoginThemeChooser final : public QWidget {
    Q_OBJECT

public:
    explicit LoginThemeChooser(QWidget* parent = nullptr);

    QComboBox* dropDown() const { return _dropDown; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _sync();

    QComboBox* _dropDown;
};

}  // namespace corvane::screens
