#pragma once

// The texts and counts of a starter apply: the confirmation's body, the other
// channels that share the board, and how many of the set's labels landed.

#include "models/layout/layout.h"
#include "models/layout/packs.h"
#include "models/layout/starter_merge.h"
#include "models/layout/starter_set.h"
#include "models/signals/channel_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::screens::setup {

// The body of the starter confirmation. `themeTo` is the pack the screen
// switches to (replace only), none when it stays.
QString starterConfirmCopy(const models::StarterSet& set, const models::StarterMerge& merge, models::StarterMode mode,
                           const QStringList& alsoAffects, std::optional<models::ThemePack> themeTo);

// The names of the other board channels on the loaded board's layout, in list order.
QStringList starterAlsoAffects(const std::optional<models::Layout>& loaded,
                               const QList<models::ChannelItem>& boardChannels,
                               const std::optional<QString>& selectedChannelId);

// How many of the set's labels stand, as exact text, in the board's matching column.
int starterLandedCount(const models::Layout& layout, const models::StarterSet& set);

// The pack a replace switches to: the family of the kind in the current pack's brightness; none when unchanged.
std::optional<models::ThemePack> starterThemeSwitch(models::ThemePack current, models::StarterKind kind);

}  // namespace corvane::screens::setup
