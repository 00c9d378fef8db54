#pragma once

#include "widgets/alerts/banner_frame.h"

class QLabel;

namespace corvane::ui {
class ThemedButton;
}

namespace corvane::widgets {

class AlertIcon;
class FittedText;

// The incoming banner of the classic view: a header line, the page's text as
// large as it fits, the Acknowledge button when one is offered, the note that
// dismissing answers nothing, and the gold countdown bar. It has no dismiss
// control: the board's clear action takes the page down.
class ClassicIncomingBanner final : public BannerFrame {
    Q_OBJECT

public:
    explicit ClassicIncomingBanner(QWidget* parent = nullptr);

    FittedText* body() const { return _body; }
    ui::ThemedButton* acknowledgeButton() const { return _ack; }
    QLabel* header() const { return _header; }
    QLabel* note() const { return _note; }

protected:
    void _applyState() override;
    void _applyTheme(const ui::AppTheme& theme) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fitToHeight();

    AlertIcon* _icon;
    QLabel* _header;
    FittedText* _body;
    ui::ThemedButton* _ack;
    QLabel* _note;
};

}  // namespace corvane::widgets
