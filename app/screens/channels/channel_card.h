#pragma once

#include "models/signals/channel_item.h"
#include "screens/channels/channel_rules.h"

#include <QWidget>

#include <functional>

class QToolButton;

namespace corvane::screens {

struct ChannelCardActions {
    std::function<void()> onToggleMute;
    std::function<void()> onSound;
    std::function<void()> onExpiry;
    std::function<void()> onRename;
    std::function<void()> onDelete;
};

// One channel row: the kind icon, the name over its type line, the System or
// User tag, and the actions the row was given (mute, sound, expiry, rename, delete).
class ChannelCard final : public QWidget {
    Q_OBJECT

public:
    ChannelCard(const models::ChannelItem& channel, ChannelCardActions actions, bool muted, int sound,
                QWidget* parent = nullptr);

    const models::ChannelItem& channel() const { return _channel; }
    // The action buttons present, in order, by object name.
    QStringList actionNames() const;
    QToolButton* action(const QString& name) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    models::ChannelItem _channel;
};

}  // namespace corvane::screens
