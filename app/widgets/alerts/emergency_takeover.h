#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace corvane::ui {
class AimedSubject;
class ThemedButton;
}  // namespace corvane::ui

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
    // The emergency Acknowledge answers (its id) and what is said when a newer one replaced
    // it under the focus: the focus leaves Acknowledge, so no key answers the newer one unseen.
    void setSubject(const QString& subject, const QString& told);
    ui::AimedSubject* aim() const { return _aim; }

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
    ui::AimedSubject* _aim;
};

}  // namespace corvane::widgets
