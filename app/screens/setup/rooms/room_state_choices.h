#pragma once

// The entries of the "Rooms are in" and "Sends on" choosers: a stored value
// that the board or the channel list no longer has stays choosable and is
// marked, so opening setup never silently changes where room states go.

#include "models/signals/channel_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::screens::setup {

struct ChoiceEntry {
    QString label;
    std::optional<QString> value;
    bool warning = false;  // drawn in the warning colour

    friend bool operator==(const ChoiceEntry&, const ChoiceEntry&) = default;
};

// "<default title> (default)", each titled column, and the configured title
// with " (not in this layout)" when no column carries exactly that title.
QList<ChoiceEntry> roomColumnChoices(const QStringList& titles, const std::optional<QString>& configured);
// "Main", the account's own channels, and "(channel unavailable)" for a
// configured channel that no loaded channel of any type has.
QList<ChoiceEntry> roomStateChannelChoices(const QList<models::ChannelItem>& channels,
                                           const std::optional<QString>& configured);

}  // namespace corvane::screens::setup
