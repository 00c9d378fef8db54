#pragma once

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens {

// A channel offered to send on: its id and display name.
struct SendChannelCandidate {
    QString channelId;
    QString name;
};

// "Send on channel": one row per candidate with a radio mark; tapping a row
// chooses it. "Set" shows only while a channel is chosen.
class SendChannelPicker final : public ui::AppDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 320;
    static constexpr int kListMaxHeight = 340;
    static constexpr int kRadio = 20;

    SendChannelPicker(QList<SendChannelCandidate> candidates, std::optional<QString> chosen, QWidget* parent = nullptr);

    const std::optional<QString>& chosen() const { return _chosen; }
    void choose(const QString& channelId);
    widgets::CorvButton* setButton() const { return _set; }

private:
    void _refresh();

    QList<SendChannelCandidate> _candidates;
    std::optional<QString> _chosen;
    widgets::CorvButton* _set = nullptr;
};

// The channel chosen with "Set", or none when cancelled (or the screen went away).
QCoro::Task<std::optional<QString>> askSendChannel(QWidget* context, QList<SendChannelCandidate> candidates,
                                                   std::optional<QString> current);

}  // namespace corvane::screens
