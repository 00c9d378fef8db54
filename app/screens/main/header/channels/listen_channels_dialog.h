#pragma once

#include "models/signals/channel_item.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QCheckBox;

namespace corvane::screens {

// The channels this device listens on: the system channels ticked and locked
// first, then the others to tick or untick. Its lists are made once when it
// opens; a channel list that changes meanwhile does not reach it.
class ListenChannelsDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 320;
    static constexpr int kListMaxHeight = 340;

    ListenChannelsDialog(QList<models::ChannelItem> channels, QSet<QString> selected, QWidget* parent = nullptr);

    // The account's system channels (types 2 and 3), always listened to.
    static bool isPinned(const models::ChannelItem& channel);

    const QList<models::ChannelItem>& pinnedItems() const { return _pinnedItems; }
    const QList<models::ChannelItem>& userItems() const { return _userItems; }
    const QSet<QString>& checked() const { return _checked; }
    // The row of a channel, for tests; null when it is not offered.
    QCheckBox* rowFor(const QString& channelId) const;

private:
    QList<models::ChannelItem> _pinnedItems;
    QList<models::ChannelItem> _userItems;
    QSet<QString> _checked;
};

// The set to listen on, or none when cancelled (or the screen went away).
QCoro::Task<std::optional<QSet<QString>>> askListenChannels(QWidget* context, QList<models::ChannelItem> channels,
                                                            QSet<QString> selected);

}  // namespace corvane::screens
