#pragma once

// The whole content of the mini window: the connection status, the pages
// waiting for this device's acknowledgement with a one-tap button each,
// unconfirmed acknowledgements, pages sent from here that nobody answered,
// and a bottom bar with "Open to send" and the emergency button. The panel
// holds no state: every refresh lays it out from its content.

#include "models/signals/ack_attempts.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace corvane::widgets {

struct CompactStatus {
    bool emphasised = false;
    QColor dot;
    QString label;
};

struct CompactSignalRow {
    QString id;
    QString label;
    QString text;
    QString age;
    std::optional<models::CompactAckDelivery> delivery;
    std::function<void()> onAcknowledge;
};

struct CompactSentRow {
    QString id;
    QString text;
    QString age;
};

struct CompactPanelContent {
    CompactStatus status;
    QList<CompactSignalRow> signalRows;  // waiting pages
    QList<CompactSignalRow> attempts;
    QList<CompactSentRow> sent;
    std::function<void()> onFull;
    std::function<void()> onOpenToSend;
    std::function<void()> onDragStart;
    // Builds the emergency button; none when this device hides it.
    std::function<QWidget*()> emergencyButton;
    std::optional<QString> note;
    bool soundLocked = false;
    QColor badColour = QColor(0xD3, 0x2F, 0x2F);
};

// The state line and the button of a row, by its attempt's state.
QString compactStateLine(const std::optional<models::CompactAckDelivery>& delivery);
QString compactAckTooltip(const std::optional<models::CompactAckDelivery>& delivery);

class CompactPanel final : public QWidget {
    Q_OBJECT

public:
    explicit CompactPanel(QWidget* parent = nullptr);
    void setContent(CompactPanelContent content);
    const CompactPanelContent& content() const { return _content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _rebuild();
    QWidget* _signalRow(const CompactSignalRow& row);
    QWidget* _sentRow(const CompactSentRow& row);

    CompactPanelContent _content;
    QWidget* _header;
    QWidget* _dot;
    QLabel* _statusLabel;
    QLabel* _count;
    QLabel* _soundLine;
    QWidget* _body;
    QVBoxLayout* _bodyLayout;
    QWidget* _bottom;
    QHBoxLayout* _bar;
    QPointer<QWidget> _emergency;
};

}  // namespace corvane::widgets
