#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace corvane::ui {
class ThemedButton;
}

namespace corvane::widgets {

class AlertIcon;
class FittedText;

// The red view that replaces the whole main screen while an emergency page is
// incoming: the header "EMERGENCY", the page's text as large as it fits, and
// one Acknowledge button, disabled while an acknowledgement is on its way.
class EmergencyTakeover final : public QWidget {
    Q_OBJECT

public:
    static constexpr QRgb kTop = 0xFFD32F2F;
    static constexpr QRgb kBottom = 0xFF8E0F0A;
    static constexpr int kMargin = 28;

    explicit EmergencyTakeover(QWidget* parent = nullptr);

    // Safe display text (emergencyTakeoverText).
    void setText(const QString& text);
    void setAckBlocked(bool blocked);

    FittedText* body() const { return _body; }
    QLabel* header() const { return _header; }
    ui::ThemedButton* acknowledgeButton() const { return _ack; }

signals:
    void acknowledgeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AlertIcon* _icon;
    QLabel* _header;
    FittedText* _body;
    ui::ThemedButton* _ack;
};

}  // namespace corvane::widgets
