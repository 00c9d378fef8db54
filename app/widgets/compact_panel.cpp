/*
 * Builds the mini window's widgets and refills them from one content value. The constructor makes
 * the frame that stays: header, empty body and bottom bar. Each setContent() then stores the new
 * content and runs _rebuild(), which updates the header labels in place, recreates the body's rows
 * and replaces the emergency button. Clicks go back out through the callbacks: those of the header
 * and bar are looked up in the stored content, while each row's button keeps a copy of its own.
 */
#include "widgets/compact_panel.h"

#include "ui/clear_layout.h"
#include "ui/theme/text_styles.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::widgets {

using models::CompactAckDelivery;

namespace {

// No common desktop font has an hourglass glyph: it is drawn.
QIcon hourglassIcon(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(3.5, 2), QPointF(12.5, 2));
    painter.drawLine(QPointF(3.5, 14), QPointF(12.5, 14));
    // The outline passes through the centre (8, 8) twice, which makes two triangles that meet at
    // their tips.
    const QPointF glass[] = {{4.5, 2.5}, {11.5, 2.5}, {8, 8}, {11.5, 13.5}, {4.5, 13.5}, {8, 8}};
    painter.drawPolygon(glass, 6);
    return QIcon(pixmap);
}

QFont panelFont(const QFont& base, ui::TextStyle style, QFont::Weight weight = QFont::Normal) {
    return ui::textFont(style, base, weight);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

// The status colour's round dot.
class Dot final : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    void setColour(QColor c) {
        _colour = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_colour);
        p.drawEllipse(rect());
    }

private:
    QColor _colour = Qt::gray;
};

}  // namespace

// No attempt gives an empty line. The return after the switch covers a value that matches none of
// the cases.
QString compactStateLine(const std::optional<CompactAckDelivery>& delivery) {
    if (!delivery) return {};
    switch (*delivery) {
        case CompactAckDelivery::sending: return QStringLiteral("Sending acknowledgement…");
        case CompactAckDelivery::awaitingEcho: return QStringLiteral("Waiting for confirmation");
        case CompactAckDelivery::failed: return QStringLiteral("Not recorded. Retry");
    }
    return {};
}

// Only the failed state has wording of its own, since there the button can be pressed again. The
// two states in progress reuse the state line, so button and row say the same.
QString compactAckTooltip(const std::optional<CompactAckDelivery>& delivery) {
    if (!delivery) return QStringLiteral("Acknowledge");
    if (*delivery == CompactAckDelivery::failed) return QStringLiteral("Retry acknowledgement");
    return compactStateLine(delivery);
}

// The member pointers have no initial values in the class, so each one must be set here before the
// closing _rebuild() uses it. That call lays out the default content, which shows the empty
// message until setContent() is called.
CompactPanel::CompactPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("compact-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("compact-header"));
    _header->setCursor(Qt::SizeAllCursor);
    // The panel watches the header's events in eventFilter() to start a window drag. A left press
    // on the tool button is accepted by that button, so it does not start one.
    _header->installEventFilter(this);
    auto* headerColumn = new QVBoxLayout(_header);
    headerColumn->setContentsMargins(10, 6, 6, 6);
    headerColumn->setSpacing(2);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    _dot = new Dot(_header);
    _statusLabel = new QLabel(_header);
    _statusLabel->setTextFormat(Qt::PlainText);
    _count = new QLabel(_header);
    _count->setObjectName(QStringLiteral("compact-count"));
    auto* full = new QToolButton(_header);
    full->setObjectName(QStringLiteral("compact-full"));
    full->setText(QStringLiteral("\u2922"));
    full->setToolTip(QStringLiteral("Full app"));
    full->setAccessibleName(QStringLiteral("Full app"));
    // The callback is looked up at the time of the click. A later setContent() therefore takes
    // effect without a new connection, and an unset callback makes the click do nothing.
    connect(full, &QToolButton::clicked, this, [this] {
        if (_content.onFull) _content.onFull();
    });
    headerRow->addWidget(_dot, 0, Qt::AlignVCenter);
    headerRow->addWidget(_statusLabel, 1);
    headerRow->addWidget(_count);
    headerRow->addWidget(full);
    headerColumn->addLayout(headerRow);
    _soundLine = new QLabel(QStringLiteral("No alert sound"), _header);
    _soundLine->setFont(panelFont(font(), ui::TextStyle::badge));
    headerColumn->addWidget(_soundLine);
    column->addWidget(_header);
    column->addWidget(divider(this));

    _body = new QWidget(this);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_body, 1);

    _bottom = new QWidget(this);
    auto* bottomColumn = new QVBoxLayout(_bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(0);
    bottomColumn->addWidget(divider(_bottom));
    auto* bar = new QHBoxLayout;
    // Kept as a member because _rebuild() adds the emergency button to this row, to the right of
    // the stretched send button.
    _bar = bar;
    bar->setContentsMargins(8, 6, 8, 6);
    bar->setSpacing(6);
    auto* open = new QPushButton(QStringLiteral("Open to send"), _bottom);
    open->setObjectName(QStringLiteral("compact-open-to-send"));
    open->setFont(panelFont(font(), ui::TextStyle::small, QFont::DemiBold));
    connect(open, &QPushButton::clicked, this, [this] {
        if (_content.onOpenToSend) _content.onOpenToSend();
    });
    bar->addWidget(open, 1);
    bottomColumn->addLayout(bar);
    column->addWidget(_bottom);
    _rebuild();
}

// The content replaces the former one as a whole. A field left at its default clears what was
// shown before, so callers pass the full state each time.
void CompactPanel::setContent(CompactPanelContent content) {
    _content = std::move(content);
    _rebuild();
}

// A left press on the header is consumed here and goes no further. Other buttons and other events
// take the normal path.
bool CompactPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _header && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The window is moved by the system from the press on.
        if (_content.onDragStart) _content.onDragStart();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CompactPanel::_rebuild() {
    // The member is a plain QWidget pointer because Dot is local to this file. The cast holds as
    // long as the constructor puts a Dot there.
    static_cast<Dot*>(_dot)->setColour(_content.status.dot);
    _statusLabel->setFont(
        panelFont(font(), ui::TextStyle::caption, _content.status.emphasised ? QFont::Bold : QFont::Normal));
    _statusLabel->setText(_content.status.label);
    // The number covers waiting pages alone: two waiting pages, one attempt and one sent page show
    // 2. The list can therefore hold rows while the count reads 0.
    const QString pending = QStringLiteral("%1 pending signals").arg(_content.signalRows.size());
    _count->setText(QString::number(_content.signalRows.size()));
    _count->setToolTip(pending);
    _count->setAccessibleName(pending);
    _soundLine->setVisible(_content.soundLocked);

    // Out of the tree at once (a row's own button may be mid-click); deleted later.
    ui::clearLayout(_bodyLayout, ui::ClearedWidgets::detach);
    // A note by itself is enough to show the list, so the empty message appears only when there is
    // neither a note nor a row of any kind.
    const bool any =
        _content.note || !_content.signalRows.isEmpty() || !_content.attempts.isEmpty() || !_content.sent.isEmpty();
    if (!any) {
        auto* empty = new QLabel(QStringLiteral("No pending signals"), _body);
        empty->setObjectName(QStringLiteral("compact-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setFont(panelFont(font(), ui::TextStyle::lead));
        _bodyLayout->addWidget(empty);
    } else {
        auto* scroll = new QScrollArea(_body);
        scroll->setObjectName(QStringLiteral("compact-signals"));
        // Lets the list follow the width of the scroll area, so long texts wrap to the window
        // instead of asking for sideways scrolling.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(8, 8, 8, 8);
        rows->setSpacing(6);
        if (_content.note) {
            auto* note = new QLabel(*_content.note, list);
            note->setObjectName(QStringLiteral("compact-note"));
            note->setWordWrap(true);
            note->setFont(panelFont(font(), ui::TextStyle::meta));
            // palette() gives a copy, so the changed colour has no effect until it is set back on
            // the label.
            QPalette pal = note->palette();
            pal.setColor(QPalette::WindowText, _content.badColour);
            note->setPalette(pal);
            rows->addWidget(note);
        }
        // The order on screen is fixed here: waiting pages, then unconfirmed acknowledgements,
        // then sent pages. Within each group the rows keep the order of their list.
        for (const CompactSignalRow& row : _content.signalRows) rows->addWidget(_signalRow(row));
        for (const CompactSignalRow& row : _content.attempts) rows->addWidget(_signalRow(row));
        for (const CompactSentRow& row : _content.sent) rows->addWidget(_sentRow(row));
        // Takes up the height left over, so a few rows stay at the top instead of spreading out.
        rows->addStretch();
        scroll->setWidget(list);
        _bodyLayout->addWidget(scroll);
    }

    // The emergency button, when this device shows one, in a 40 x 32 box.
    if (_emergency) {
        // Losing its parent takes the old button out of the bar at once, so it never stands beside
        // its successor. The deletion itself waits for the event loop, because this rebuild may
        // have been started by a click on that very button.
        _emergency->hide();
        _emergency->setParent(nullptr);
        _emergency->deleteLater();
    }
    // Cleared before the builder is asked, so a missing builder or a null result leaves no
    // reference to the button being removed.
    _emergency = nullptr;
    if (_content.emergencyButton) {
        // The builder runs on every rebuild and must return a new widget each time, since the one
        // from the previous rebuild is already due for deletion. Adding it to the bar gives it a
        // parent, and the panel owns it from then on.
        if (QWidget* button = _content.emergencyButton()) {
            button->setObjectName(QStringLiteral("compact-emergency"));
            button->setFixedSize(40, 32);
            _bar->addWidget(button);
            _emergency = button;
        }
    }
}

// Makes the card for a waiting page as well as for an unconfirmed acknowledgement; the delivery
// state decides how it looks. The card starts without a parent and gets one when the caller adds
// it to the list's layout, so a card that is not added would leak.
QWidget* CompactPanel::_signalRow(const CompactSignalRow& row) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("compact-row-") + row.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(8, 6, 6, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* top = new QLabel(row.label + QStringLiteral(" · ") + row.age, card);
    // Plain text keeps Qt from guessing at rich text, so a label or message containing tags is
    // shown as it was written.
    top->setTextFormat(Qt::PlainText);
    top->setFont(panelFont(font(), ui::TextStyle::badge));
    auto* text = new QLabel(row.text, card);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(panelFont(font(), ui::TextStyle::meta));
    texts->addWidget(top);
    texts->addWidget(text);
    if (row.delivery) {
        auto* state = new QLabel(compactStateLine(row.delivery), card);
        state->setObjectName(QStringLiteral("compact-state-") + row.id);
        state->setFont(panelFont(font(), ui::TextStyle::badge));
        if (*row.delivery == CompactAckDelivery::failed) {
            QPalette pal = state->palette();
            pal.setColor(QPalette::WindowText, _content.badColour);
            state->setPalette(pal);
        }
        texts->addWidget(state);
    }
    line->addLayout(texts, 1);
    auto* ack = new QToolButton(card);
    ack->setObjectName(QStringLiteral("compact-ack-") + row.id);
    ack->setFixedSize(32, 26);
    // Sending and awaiting an echo count as busy: hourglass and a disabled button, so no second
    // acknowledgement can be started from here. A failed attempt shows the retry arrow and no
    // attempt the check mark, both enabled.
    const bool busy = row.delivery && *row.delivery != CompactAckDelivery::failed;
    if (busy)
        ack->setIcon(hourglassIcon(ack->palette().color(QPalette::ButtonText)));
    else
        ack->setText(row.delivery ? QStringLiteral("\u21BB") : QStringLiteral("\u2713"));
    ack->setEnabled(!busy);
    const QString tip = compactAckTooltip(row.delivery);
    ack->setToolTip(tip);
    // The row's text is added because several rows can carry the same tip; a screen reader then
    // hears, for example, "Acknowledge: Door open".
    ack->setAccessibleName(tip + QStringLiteral(": ") + row.text);
    // Copied because the row is a reference into the stored content, which a later setContent()
    // replaces. With the copy, the click handler does not depend on that content staying alive.
    const auto acknowledge = row.onAcknowledge;
    connect(ack, &QToolButton::clicked, card, [acknowledge] {
        if (acknowledge) acknowledge();
    });
    line->addWidget(ack, 0, Qt::AlignVCenter);
    return card;
}

// A sent row has nothing to press: it tells the text, its age and that no answer has come. Like
// the signal card, it is owned once the caller adds it to a layout.
QWidget* CompactPanel::_sentRow(const CompactSentRow& row) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("compact-sent-") + row.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* texts = new QVBoxLayout(card);
    texts->setContentsMargins(8, 6, 8, 6);
    texts->setSpacing(2);
    auto* top = new QLabel(QStringLiteral("You · ") + row.age, card);
    top->setFont(panelFont(font(), ui::TextStyle::badge));
    auto* text = new QLabel(row.text, card);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(panelFont(font(), ui::TextStyle::meta));
    auto* waiting = new QLabel(QStringLiteral("Sent. Waiting for an answer"), card);
    waiting->setFont(panelFont(font(), ui::TextStyle::badge));
    texts->addWidget(top);
    texts->addWidget(text);
    texts->addWidget(waiting);
    return card;
}

}  // namespace corvane::widgets
