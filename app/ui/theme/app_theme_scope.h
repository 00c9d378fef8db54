#pragma once

// The current theme, reachable from every widget below the root. The scope is a
// child object of the root widget; a lookup walks up the parent chain to the
// nearest scope. Widgets that look the theme up are repainted when it changes;
// others may connect to `changed`.

#include "models/layout/packs.h"
#include "ui/theme/app_theme.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::ui {

// The root's pack switch. Two setters are equal when they are the same callback
// object, so rebuilding a scope with the setter it already has tells no one.
class PackSetter {
public:
    PackSetter() = default;
    explicit PackSetter(std::function<void(models::ThemePack)> fn)
        : _fn(std::make_shared<const std::function<void(models::ThemePack)>>(std::move(fn))) {}

    void operator()(models::ThemePack pack) const {
        if (_fn && *_fn) (*_fn)(pack);
    }
    explicit operator bool() const { return _fn && *_fn; }
    friend bool operator==(const PackSetter& a, const PackSetter& b) { return a._fn == b._fn; }

private:
    std::shared_ptr<const std::function<void(models::ThemePack)>> _fn;
};

class AppThemeScope : public QObject {
    Q_OBJECT

public:
    // Becomes a child of `root` and gives the root (and so every widget below it)
    // the theme's palette.
    AppThemeScope(QWidget* root, AppTheme theme, PackSetter setPack);

    const AppTheme& theme() const { return _theme; }
    const PackSetter& setPack() const { return _setPack; }

    // Rebuilds the scope; dependents are told only when updateShouldNotify holds.
    void rebuild(AppTheme theme, PackSetter setPack);
    // A different theme object, or with the same theme a different setter.
    bool updateShouldNotify(const AppTheme& previousTheme, const PackSetter& previousSetPack) const;

    // The nearest scope at or above the widget; null without one. Registers the
    // widget as dependent (it is repainted on a change).
    static AppThemeScope* maybeOf(QWidget* widget);

Q_SIGNALS:
    void changed();

private:
    QWidget* _root() const;

    AppTheme _theme;
    PackSetter _setPack;
};

namespace AppThemeLookup {
// The theme of the nearest scope at or above the widget (classicDim without
// one); the widget is repainted when that theme changes.
AppTheme of(QWidget* widget);
}  // namespace AppThemeLookup

// The current theme's screen background.
AppBackground appBackground(QWidget* widget);

}  // namespace corvane::ui
