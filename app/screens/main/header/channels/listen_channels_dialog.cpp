/*
 * Lets the user tick which channels to listen on and hands the resulting set back to a waiting
 * coroutine. The constructor sorts the channels into locked and free rows and makes sure the
 * locked ids are in the checked set; each toggle of a free row then edits that set directly, so
 * there is nothing to collect from the boxes at the end. askListenChannels shows the dialog, waits
 * for it and copies the set out only when it was accepted, so edits made before a cancel are
 * dropped.
 */
#include "screens/main/header/channels/listen_channels_dialog.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "ui/two_line_row.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/staff/dialog_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

constexpr qint64 kAccountType = 2;
constexpr qint64 kMasterType = 3;
constexpr int kLockIcon = 18;
constexpr int kListenButtonsGap = 20;

// A channel without a name is shown by its id, so its row is never blank.
QString titleOf(const models::ChannelItem& channel) {
    return channel.name().isEmpty() ? channel.channelId() : channel.name();
}

// A padlock, drawn in the muted text colour.
class LockIcon final : public QWidget {
public:
    explicit LockIcon(QWidget* parent) : QWidget(parent) { setFixedSize(kLockIcon, kLockIcon); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = ui::AppThemeLookup::of(this).surfaces().textMuted;
        const double s = kLockIcon;
        painter.setPen(QPen(color, 1.6));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
        // ellipse. Its ends lie at 0.12 + 0.5 / 2 = 0.37 of the size, where the two legs begin;
        // the legs end at 0.5, just inside the body that starts at 0.48.
        painter.drawArc(QRectF(s * 0.3, s * 0.12, s * 0.4, s * 0.5), 0, 180 * 16);
        painter.drawLine(QPointF(s * 0.3, s * 0.37), QPointF(s * 0.3, s * 0.5));
        painter.drawLine(QPointF(s * 0.7, s * 0.37), QPointF(s * 0.7, s * 0.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(s * 0.2, s * 0.48, s * 0.6, s * 0.42), 2, 2);
    }
};

}  // namespace

bool ListenChannelsDialog::isPinned(const models::ChannelItem& channel) {
    return channel.type() == kAccountType || channel.type() == kMasterType;
}

ListenChannelsDialog::ListenChannelsDialog(QList<models::ChannelItem> channels, QSet<QString> selected, QWidget* parent)
    : ui::AppDialog(parent), _checked(std::move(selected)) {
    setObjectName(QStringLiteral("listenChannelsDialog"));
    setWindowTitle(QStringLiteral("Listen on channels"));
    // Order within each group follows the incoming list. Locked ids are added even when the
    // caller's selection lacks them, so an accepted result includes them. Ids in the selection
    // that have no row here stay in the set, since only a toggle removes one.
    for (const auto& channel : channels) {
        if (isPinned(channel)) {
            _pinnedItems << channel;
            _checked.insert(channel.channelId());
        } else {
            _userItems << channel;
        }
    }
    const auto theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    body->setFixedWidth(kWidth);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(widgets::dialogTitle(QStringLiteral("Listen on channels"), body));

    if (channels.isEmpty()) {
        auto* empty =
            widgets::dialogNote(QStringLiteral("No channels available yet. Connect and try again."), theme, body);
        empty->setObjectName(QStringLiteral("listen-empty"));
        empty->setWordWrap(true);
        content->addWidget(empty);
    } else {
        auto* scroll = new QScrollArea(body);
        scroll->setObjectName(QStringLiteral("listen-list"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The list grows with its rows up to this height and scrolls beyond it.
        scroll->setMaximumHeight(kListMaxHeight);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        for (const auto& channel : std::as_const(_pinnedItems)) {
            auto* row = new QWidget(list);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            auto* box = new QCheckBox(row);
            // Both kinds of row name their box "listen-" plus the channel id, which is what rowFor
            // searches for.
            box->setObjectName(QStringLiteral("listen-") + channel.channelId());
            box->setChecked(true);
            // The box is disabled and has no toggled handler: its id was put into the checked set
            // above and nothing here takes it out.
            box->setEnabled(false);
            line->addWidget(box);
            auto* title = new QLabel(titleOf(channel), row);
            auto* subtitle = new QLabel(QStringLiteral("System · always on"), row);
            ui::setTextStyle(subtitle, ui::TextStyle::caption);
            line->addLayout(new ui::TwoLineRow(title, subtitle, 0), 1);
            line->addWidget(new LockIcon(row));
            rows->addWidget(row);
        }
        for (const auto& channel : std::as_const(_userItems)) {
            auto* box = new QCheckBox(titleOf(channel), list);
            // The handler below outlives this loop, so it captures its own copy of the id and not
            // the loop's reference.
            const QString id = channel.channelId();
            box->setObjectName(QStringLiteral("listen-") + id);
            // Set before the handler is connected, so the starting tick does not run it.
            box->setChecked(_checked.contains(id));
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
                if (on)
                    _checked.insert(id);
                else
                    _checked.remove(id);
            });
            rows->addWidget(box);
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        rows->addStretch(1);
        scroll->setWidget(list);
        content->addWidget(scroll);
    }

    content->addSpacing(kListenButtonsGap);
    const widgets::CorvButtonRow buttons = widgets::corvButtonRow(QStringLiteral("Apply"), ui::goStyle, body);
    widgets::CorvButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("listen-cancel"));
    widgets::CorvButton* apply = buttons.confirm;
    apply->setObjectName(QStringLiteral("listen-apply"));
    // The button callbacks hold a guarded pointer, so a press delivered after the dialog is
    // destroyed does nothing.
    QPointer<ListenChannelsDialog> guard(this);
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    apply->setOnPressed([guard] {
        if (guard) guard->accept();
    });
    content->addLayout(buttons.row);
    column->addWidget(body);
}

QCheckBox* ListenChannelsDialog::rowFor(const QString& channelId) const {
    // Searches the whole widget tree, but only for check boxes, so the scroll area named
    // "listen-list" or the buttons cannot be returned for a channel whose id is "list", "apply" or
    // "cancel".
    return findChild<QCheckBox*>(QStringLiteral("listen-") + channelId);
}

QCoro::Task<std::optional<QSet<QString>>> askListenChannels(QWidget* context, QList<models::ChannelItem> channels,
                                                            QSet<QString> selected) {
    // The dialog can be destroyed during the wait below; the guarded pointer then reads as null
    // instead of dangling.
    const QPointer<ListenChannelsDialog> dialog =
        new ListenChannelsDialog(std::move(channels), std::move(selected), context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The pointer is tested last, after the wait, because the set is read from the dialog itself.
    // No value means no decision, which differs from an accepted set that happens to be empty.
    if (!result || *result != QDialog::Accepted || !dialog) co_return std::nullopt;
    const std::optional<QSet<QString>> checked = dialog->checked();
    co_return checked;
}

}  // namespace corvane::screens
