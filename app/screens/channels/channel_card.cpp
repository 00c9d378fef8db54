/*
 * Builds the row widget for one channel: a kind icon, the name over a subtitle, a badge and the
 * action buttons, on a painted panel. A button exists only where the caller supplied a callback,
 * so an empty function leaves that action out. The object names given to the buttons are how
 * actionNames() and action() find them again. The channel, the mute state and the sound are read
 * once in the constructor, so a change in them needs a new card.
 */
#include "screens/channels/channel_card.h"

#include "screens/channels/channel_icons.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/two_line_row.h"
#include "widgets/activity/activity_panel.h"
#include "widgets/admin/admin_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::screens {
namespace {

// The destructive red of the delete action.
constexpr QRgb kDestructive = 0xFFCF6B5A;

// Makes one icon-only button. The hint is also the accessible name, as there is no text for a
// screen reader. The parent owns the button and is the context of the connection; the callback
// lives inside that connection.
QToolButton* actionButton(const QString& name, const QString& hint, const QIcon& icon, std::function<void()> onTap,
                          QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setFixedSize(36, 36);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, parent, [onTap = std::move(onTap)] {
        // Calling an empty std::function would throw, hence the check.
        if (onTap) onTap();
    });
    return button;
}

}  // namespace

ChannelCard::ChannelCard(const models::ChannelItem& channel, ChannelCardActions actions, bool muted, int sound,
                         QWidget* parent)
    : QWidget(parent), _channel(channel) {
    setObjectName(QStringLiteral("channel-") + channel.channelId());
    // The icon colours and the badge border are fixed from this theme when the card is built.
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    const QColor iconColour = theme.surfaces().textSecondary;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    auto* kind = new QLabel(this);
    kind->setPixmap(
        channelIcon(channel.isSystem() ? ChannelIcon::lock : ChannelIcon::tag, iconColour, 22).pixmap(22, 22));
    row->addWidget(kind);
    auto* name = widgets::adminLabel(channel.name().isEmpty() ? QStringLiteral("(unnamed)") : channel.name(),
                                     ui::TextStyle::subtitle, QFont::Bold, this);
    name->setObjectName(QStringLiteral("channel-name"));
    auto* subtitle = widgets::adminLabel(channelSubtitle(channel), ui::TextStyle::small, QFont::Normal, this, false,
                                         widgets::mutedText);
    row->addLayout(new ui::TwoLineRow(name, subtitle), 1);
    const bool system = channel.isSystem();
    // The colour function may be called after the constructor has returned, so it captures the
    // flag by value and not the channel reference.
    auto* badge = widgets::adminLabel(
        system ? QStringLiteral("System") : QStringLiteral("User"), ui::TextStyle::caption, QFont::DemiBold, this,
        false, [system](const ui::AppTheme& t) { return system ? t.status().locked : t.status().accent; });
    badge->setObjectName(QStringLiteral("channel-badge"));
    const QColor badgeColour = system ? theme.status().locked : theme.status().accent;
    // HexArgb keeps the colour's alpha, which the plain name() would drop.
    badge->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 7px; padding: 1px 7px;")
                             .arg(badgeColour.name(QColor::HexArgb)));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    // The order of these checks is the order of the buttons in the row. A muted channel shows the
    // crossed bell in the accent colour, so the state is visible without the tooltip.
    if (actions.onToggleMute)
        row->addWidget(actionButton(QStringLiteral("mute"), muteHint(muted),
                                    muted ? channelIcon(ChannelIcon::bellOff, theme.status().accent)
                                          : channelIcon(ChannelIcon::bellOn, iconColour),
                                    actions.onToggleMute, this));
    if (actions.onSound)
        row->addWidget(actionButton(QStringLiteral("sound"), soundHint(sound),
                                    channelIcon(ChannelIcon::note, iconColour), actions.onSound, this));
    if (actions.onExpiry)
        row->addWidget(actionButton(QStringLiteral("expiry"), expiryHint(channel.signalExpirationInMinutes()),
                                    channelIcon(ChannelIcon::timer, iconColour), actions.onExpiry, this));
    if (actions.onRename)
        row->addWidget(actionButton(QStringLiteral("rename"), QStringLiteral("Rename"),
                                    channelIcon(ChannelIcon::pencil, iconColour), actions.onRename, this));
    if (actions.onDelete)
        row->addWidget(actionButton(QStringLiteral("delete"), QStringLiteral("Delete"),
                                    channelIcon(ChannelIcon::bin, QColor::fromRgba(kDestructive)), actions.onDelete,
                                    this));
}

QStringList ChannelCard::actionNames() const {
    QStringList names;
    // Children are listed in the order they were created, which matches the row because each
    // button is created and added in one step. Only direct children count, but any other
    // QToolButton placed directly on the card would be listed too.
    for (auto* button : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        names.append(button->objectName());
    return names;
}

QToolButton* ChannelCard::action(const QString& name) const {
    // Null when the card was built without that action.
    return findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
}

void ChannelCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    widgets::paintActivityPanel(painter, QRectF(rect()), ui::AppThemeLookup::of(this));
}

}  // namespace corvane::screens
