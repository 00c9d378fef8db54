#pragma once

// Account settings inside the account-settings layout: one item per setting,
// its tag "accountsetting;key=<key>;value=<value>;".

#include "models/layout/account_settings.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::models {

inline const QString kAccountSettingsLayoutName = QStringLiteral("Corvane Account Settings");

// No layout, or one without setting items, reads as the empty settings.
AccountSettings accountSettingsFromLayout(const std::optional<Layout>& layout);
// The items of the settings that are set, numbered from 0.
QList<LayoutItem> accountSettingsToItems(const AccountSettings& settings);
// Setting items whose key this version does not know, unchanged, so a save can
// carry them forward.
QList<LayoutItem> unknownSettingItems(const std::optional<Layout>& layout);
// The one "Settings" set a save writes: the known items, then the carried items
// renumbered to follow them.
LayoutItemSet accountSettingsItemSet(const AccountSettings& settings, const QList<LayoutItem>& carried);

bool isKnownSettingKey(const QString& key);
// The trimmed rest of the first token that begins with `name` and "=", compared
// letter for letter; none when no token does.
std::optional<QString> tagField(const QString& tag, const QString& name);
// The key of the first "key=" token (any case) in its own letter case, trimmed.
std::optional<QString> rawTagField(const QString& tag);

}  // namespace corvane::models
