#pragma once

#include "widgets/alerts/banner_frame.h"

class QLabel;
class QToolButton;

namespace corvane::ui {
class ThemedButton;
}

namespace corvane::widgets {

class AlertIcon;
class FittedText;

// The incoming banner of every view but the classic one, one banner high: a
// close control in the top right corner, a thin countdown bar, and a row that
// depends on the width. From 560 wide: the header, an Acknowledge button when
// one is offered for an ordinary page, the text, then Dismiss (ordinary page) or
// Acknowledge (emergency). Narrower: the text and one button, Acknowledge when
// offered, else Dismiss.
class CompactIncomingBanner final : public BannerFrame {
    Q_OBJECT

public:
    explicit CompactIncomingBanner(QWidget* parent = nullptr);

    bool showsWideRow() const { return _wide; }
    // The text and buttons of the row showing now.
    FittedText* body() const;
    QToolButton* closeButton() const { return _close; }
    ui::ThemedButton* wideAcknowledgeButton() const { return _wideAck; }
    ui::ThemedButton* wideLastButton() const { return _wideLast; }
    ui::ThemedButton* narrowButton() const { return _narrowButton; }

protected:
    void _applyState() override;
    void _applyTheme(const ui::AppTheme& theme) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeRows();
    // The last wide button and the narrow button acknowledge rather than dismiss.
    bool _lastAcknowledges() const;
    bool _narrowAcknowledges() const;
    void _lastPressed();
    void _narrowPressed();

    QToolButton* _close;
    QWidget* _wideRow;
    AlertIcon* _wideIcon;
    QLabel* _wideHeader;
    ui::ThemedButton* _wideAck;
    FittedText* _wideBody;
    ui::ThemedButton* _wideLast;
    QWidget* _narrowRow;
    FittedText* _narrowBody;
    ui::ThemedButton* _narrowButton;
    bool _wide = true;
};

}  // namespace corvane::widgets
