/*
 * Lets the user pick a theme pack from a drop-down whose entries carry small painted swatches. One
 * fixed pack list gives both the order of the entries and the index of the current one, so the two
 * cannot drift apart. A pick goes to the setter of the theme scope above the widget, and the
 * scope's change signal comes back to select the matching entry.
 */
#include "screens/entry/login_theme_chooser.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"

#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::screens {
namespace {

// In logical pixels: three buttons and two gaps make a swatch of 3 * 18 + 2 * 3 = 60 by 14, the
// icon size the drop-down is given too.
constexpr QSize kSwatchButton{18, 14};
constexpr int kSwatchGap = 3;

}  // namespace

const QList<models::ThemePack>& loginThemePacks() {
    static const QList<models::ThemePack> packs{models::ThemePack::classicDim, models::ThemePack::classicDaylight,
                                                models::ThemePack::spaDim, models::ThemePack::spaDaylight};
    return packs;
}

// The pack's palette must hold at least one style, as the index is taken modulo its size; with two
// styles the buttons show 0, 1, 0.
QIcon themeSwatch(models::ThemePack pack) {
    const ui::AppButtons& buttons = ui::themeFor(pack).buttons();
    const QList<ui::CorvButtonStyle>& styles = buttons.palette;
    const QSize size(3 * kSwatchButton.width() + 2 * kSwatchGap, kSwatchButton.height());
    // Twice the logical size with a ratio of 2, so 120 by 28 real pixels, while the painting below
    // still counts in 60 by 14.
    QPixmap pixmap(size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const ui::CorvButtonStyle& style = styles.at(i % styles.size());
        // The half-pixel inset keeps the 1-wide border inside the button: the first box runs from
        // 0.5 to 17.5, its border from 0 to 18.
        const QRectF box(i * (kSwatchButton.width() + kSwatchGap) + 0.5, 0.5, kSwatchButton.width() - 1,
                         kSwatchButton.height() - 1);
        QLinearGradient face(box.topLeft(), box.bottomLeft());
        face.setColorAt(0, style.top);
        face.setColorAt(1, style.bottom);
        p.setBrush(face);
        p.setPen(QPen(style.border, 1));
        p.drawRoundedRect(box, 3, 3);
    }
    return QIcon(pixmap);
}

LoginThemeChooser::LoginThemeChooser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("login-theme-chooser"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QLabel(QStringLiteral("Theme"), this);
    ui::setTextStyle(header, ui::TextStyle::lead, QFont::DemiBold);
    column->addWidget(header);

    _dropDown = new QComboBox(this);
    _dropDown->setObjectName(QStringLiteral("login-theme-pack"));
    _dropDown->setIconSize(QSize(3 * kSwatchButton.width() + 2 * kSwatchGap, kSwatchButton.height()));
    for (models::ThemePack pack : loginThemePacks())
        _dropDown->addItem(themeSwatch(pack), models::themePackDisplayName(pack), int(pack));
    column->addWidget(_dropDown);
    // The activated signal comes from a user's choice only, so selecting an entry in _sync does
    // not call the setter again.
    connect(_dropDown, &QComboBox::activated, this, [this](int index) {
        const auto* scope = ui::AppThemeScope::maybeOf(this);
        if (!scope || !scope->setPack() || index < 0) return;
        const auto pack = static_cast<models::ThemePack>(_dropDown->itemData(index).toInt());
        // The setter may rebuild the whole root; nothing of this widget is used after it.
        scope->setPack()(pack);
    });

    auto* note = new QLabel(QStringLiteral("Change this any time in Setup, on the This device only tab."), this);
    note->setWordWrap(true);
    ui::setTextStyle(note, ui::TextStyle::small);
    note->setObjectName(QStringLiteral("login-theme-note"));
    column->addWidget(note);
    _sync();
}

// The scope is looked up on show because the widget may not have been under it when constructed.
// The unique connection keeps repeated shows from adding a second one.
void LoginThemeChooser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (auto* scope = ui::AppThemeScope::maybeOf(this))
        connect(scope, &ui::AppThemeScope::changed, this, &LoginThemeChooser::_sync, Qt::UniqueConnection);
    _sync();
}

void LoginThemeChooser::_sync() {
    const auto* scope = ui::AppThemeScope::maybeOf(this);
    const models::ThemePack current = scope ? scope->theme().pack() : ui::classicDimTheme().pack();
    // A pack outside the list gives -1, which leaves the drop-down with no selection.
    _dropDown->setCurrentIndex(int(loginThemePacks().indexOf(current)));
    _dropDown->setEnabled(scope && bool(scope->setPack()));
}

}  // namespace corvane::screens
