/*
 * Lets the user pick one channel to send on and hands its id back to a waiting coroutine. The
 * picker alone holds the choice: a row passes its id to choose() and keeps no mark of its own,
 * then reads the choice back whenever it paints or is asked for its checked state. That keeps at
 * most one distinct id marked without the rows knowing of each other. Each choice runs _refresh,
 * which repaints the rows and shows or hides "Set"; askSendChannel reads the choice after the
 * dialog is accepted.
 */
#include "screens/main/header/channels/send_channel_picker.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/accessible_press.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens {

namespace {

constexpr int kPickerButtonsGap = 20;
constexpr int kRowHeight = 40;
constexpr int kRowGap = 10;

// One candidate: the radio mark and the name; a tap, Space or Enter chooses it,
// and a screen reader hears whether it is the chosen one.
class CandidateRow final : public QWidget, public widgets::AccessiblePress {
public:
    CandidateRow(SendChannelCandidate candidate, SendChannelPicker* picker, QWidget* parent)
        : QWidget(parent), _candidate(std::move(candidate)), _picker(picker) {
        setObjectName(QStringLiteral("send-") + _candidate.channelId);
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        // Rows take focus by Tab as well as by click, which the keyboard choice depends on.
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(_candidate.name);
    }

    void accessiblePress() override { _choose(); }
    std::optional<bool> accessibleChecked() const override {
        // An empty choice equals no id, so with nothing chosen, or with the picker gone, the row
        // reports unchecked.
        return _picker && _picker->chosen() == _candidate.channelId;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) _choose();
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Keys the press helper does not take go to the base class, which lets them travel on to
        // the parent widget.
        if (!_pressedByKey(event)) QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto theme = ui::AppThemeLookup::of(this);
        const bool on = _picker && _picker->chosen() == _candidate.channelId;
        // The circle is inset by 1 px on each side so that its 2 px pen stays inside the 20 px
        // square: in a row 40 high it starts at y = 11 and is 18 across.
        const QRectF radio(1, (height() - SendChannelPicker::kRadio) / 2.0 + 1, SendChannelPicker::kRadio - 2,
                           SendChannelPicker::kRadio - 2);
        const QColor mark = on ? theme.status().accent : theme.surfaces().textMuted;
        painter.setPen(QPen(mark, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(radio);
        if (on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            // The radii are a quarter of the circle's width, so the dot is 9 px across inside the
            // 18 px ring.
            painter.drawEllipse(radio.center(), radio.width() / 4, radio.height() / 4);
        }
        const QFont f = ui::textFont(ui::TextStyle::lead, font());
        painter.setFont(f);
        painter.setPen(theme.surfaces().text);
        // The name starts at 20 + 10 = 30 px and gets the rest of the row; a longer one is elided.
        const QRect text(SendChannelPicker::kRadio + kRowGap, 0, width() - SendChannelPicker::kRadio - kRowGap,
                         height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(f).elidedText(_candidate.name, Qt::ElideRight, text.width()));
        // Drawn last so the focus ring lies over the row's content; the two focus handlers below
        // request the repaint that adds or removes it.
        if (hasFocus()) {
            painter.setPen(QPen(theme.status().accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }

private:
    void _choose() {
        if (_picker) _picker->choose(_candidate.channelId);
    }

    SendChannelCandidate _candidate;
    // Guarded, so a row that outlives its picker neither chooses nor shows a mark.
    QPointer<SendChannelPicker> _picker;
};

}  // namespace

SendChannelPicker::SendChannelPicker(QList<SendChannelCandidate> candidates, std::optional<QString> chosen,
                                     QWidget* parent)
    : ui::AppDialog(parent), _candidates(std::move(candidates)), _chosen(std::move(chosen)) {
    setObjectName(QStringLiteral("sendChannelPicker"));
    setWindowTitle(QStringLiteral("Send on channel"));
    auto* column = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    body->setFixedWidth(kWidth);
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(widgets::dialogTitle(QStringLiteral("Send on channel"), body));
    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(kListMaxHeight);
    scroll->setAccessibleName(QStringLiteral("Channels"));
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Each row gets the picker for the choice and the list as its widget parent, which owns it.
    for (const auto& candidate : std::as_const(_candidates)) rows->addWidget(new CandidateRow(candidate, this, list));
    rows->addStretch(1);
    scroll->setWidget(list);
    content->addWidget(scroll);
    content->addSpacing(kPickerButtonsGap);
    const widgets::CorvButtonRow buttons = widgets::corvButtonRow(QStringLiteral("Set"), ui::goStyle, body);
    widgets::CorvButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("send-cancel"));
    // Kept as a member because _refresh changes its visibility with every choice.
    _set = buttons.confirm;
    _set->setObjectName(QStringLiteral("send-set"));
    QPointer<SendChannelPicker> guard(this);
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    _set->setOnPressed([guard] {
        // The choice is tested again here, so this button cannot accept the dialog with nothing
        // chosen, whatever its visibility.
        if (guard && guard->chosen()) guard->accept();
    });
    content->addLayout(buttons.row);
    column->addWidget(body);
    // Must come after the rows and "Set" exist: _refresh dereferences _set and looks the rows up
    // among the children. With no initial choice it hides "Set" before the dialog is shown.
    _refresh();
}

// Replaces any earlier choice without closing the dialog. The id is stored as given and not looked
// up among the candidates.
void SendChannelPicker::choose(const QString& channelId) {
    _chosen = channelId;
    _refresh();
}

void SendChannelPicker::_refresh() {
    _set->setVisible(_chosen.has_value());
    // Rows are found by their "send-" name prefix, so a row must keep that prefix to be repainted
    // when the mark moves. The two buttons share it and merely get an extra repaint.
    for (auto* row : findChildren<QWidget*>()) {
        if (row->objectName().startsWith(QStringLiteral("send-"))) row->update();
    }
}

QCoro::Task<std::optional<QString>> askSendChannel(QWidget* context, QList<SendChannelCandidate> candidates,
                                                   std::optional<QString> current) {
    const QPointer<SendChannelPicker> dialog =
        new SendChannelPicker(std::move(candidates), std::move(current), context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // Cancelling, a missing result and a dialog destroyed during the wait all give no value; the
    // caller's current channel is not returned in its place.
    if (!result || *result != QDialog::Accepted || !dialog) co_return std::nullopt;
    const std::optional<QString> chosen = dialog->chosen();
    co_return chosen;
}

}  // namespace corvane::screens
