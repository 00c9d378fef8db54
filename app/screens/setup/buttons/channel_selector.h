#pragma once

// The channel chip of setup: "<label>: <channel>" with a drop-down arrow; a tap
// opens the channel dialog, and a picked channel is switched to once the board's
// save loop has settled, so no edit is written to the wrong channel's board.
// While the board saves, the chip is dimmed and ignores taps. It holds no state:
// its source answers, and its owner calls `refresh` after each change.

#include "models/signals/channel_item.h"
#include "platform/life_token.h"
#include "ui/app_dialog.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::screens::setup {

struct ChannelSelectorSource {
    // The channels that can carry a board, in order.
    std::function<QList<models::ChannelItem>()> channels;
    std::function<std::optional<QString>()> selectedId;
    // The selected channel's name, "Channel" without one.
    std::function<QString()> selectedName;
    // The board saves: no switching now.
    std::function<bool()> busy;
    // Switches to the channel (after the save loop settles).
    std::function<QCoro::Task<void>(QString channelId)> select;
};

class ChannelSelector final : public QAbstractButton {
    Q_OBJECT

public:
    ChannelSelector(ChannelSelectorSource source, QString label = QStringLiteral("Editing"),
                    QString dialogTitle = QStringLiteral("Edit buttons for channel"), QWidget* parent = nullptr);
    ~ChannelSelector() override;

    // Follows the source: hidden without channels, dimmed while busy.
    void refresh();
    QString chipText() const;
    bool isBusy() const { return _busy; }
    // The tap: the dialog, then the switch.
    QCoro::Task<void> openDialog();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChannelSelectorSource _source;
    QString _label;
    QString _dialogTitle;
    bool _busy = false;
    platform::LifeToken _life;
};

// The channel dialog: 320 wide, titled, every channel by name with the selected
// one checked, scrolling within 340; a tap answers that channel's id.
class ChannelPickDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    ChannelPickDialog(const QString& title, const QList<models::ChannelItem>& channels,
                      const std::optional<QString>& selectedId, QWidget* parent = nullptr);
    std::optional<QString> chosen() const { return _chosen; }

private:
    std::optional<QString> _chosen;
};

QCoro::Task<std::optional<QString>> askChannel(QWidget* context, QString title, QList<models::ChannelItem> channels,
                                               std::optional<QString> selectedId);

}  // namespace corvane::screens::setup
