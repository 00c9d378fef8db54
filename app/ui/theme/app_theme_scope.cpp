/*
 * Keeps the current theme on a root widget and hands it to widgets that search up their parent
 * chain. A lookup also subscribes the asking widget to repaints. rebuild() swaps the theme,
 * refreshes the root's palette if the theme differs, and then emits changed().
 */
#include "ui/theme/app_theme_scope.h"

#include "ui/theme/app_theme_data.h"

namespace corvane::ui {

AppThemeScope::AppThemeScope(QWidget* root, AppTheme theme, PackSetter setPack)
    : QObject(root), _theme(std::move(theme)), _setPack(std::move(setPack)) {
    if (root) root->setPalette(appThemeData(_theme).palette());
}

QWidget* AppThemeScope::_root() const { return qobject_cast<QWidget*>(parent()); }

bool AppThemeScope::updateShouldNotify(const AppTheme& previousTheme, const PackSetter& previousSetPack) const {
    if (!_theme.isSameAs(previousTheme)) return true;
    return !(_setPack == previousSetPack);
}

void AppThemeScope::rebuild(AppTheme theme, PackSetter setPack) {
    // Copied before the members are overwritten, because updateShouldNotify compares the new
    // members with these old values.
    const AppTheme previousTheme = _theme;
    const PackSetter previousSetPack = _setPack;
    _theme = std::move(theme);
    _setPack = std::move(setPack);
    if (!updateShouldNotify(previousTheme, previousSetPack)) return;
    if (!_theme.isSameAs(previousTheme)) {
        if (QWidget* r = _root()) r->setPalette(appThemeData(_theme).palette());
    }
    Q_EMIT changed();
}

AppThemeScope* AppThemeScope::maybeOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // Direct children only: a deeper search could return a scope that belongs to a sibling
        // branch.
        if (auto* scope = w->findChild<AppThemeScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (widget) {
                // Repeated lookups by one widget would otherwise stack up connections, one more
                // for each call.
                connect(scope, &AppThemeScope::changed, widget, qOverload<>(&QWidget::update), Qt::UniqueConnection);
            }
            return scope;
        }
    }
    return nullptr;
}

AppTheme AppThemeLookup::of(QWidget* widget) {
    if (AppThemeScope* scope = AppThemeScope::maybeOf(widget)) return scope->theme();
    return classicDimTheme();
}

AppBackground appBackground(QWidget* widget) { return AppThemeLookup::of(widget).surfaces().background; }

}  // namespace corvane::ui
