#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace corvane::screens {

// What the line under the connection indicator says: where pages go, or, while
// a page is in the banner, who sent it.
struct ContextLook {
    bool incoming = false;
    QString text;

    friend bool operator==(const ContextLook&, const ContextLook&) = default;
};

// `senderLabel` is set while a page is in the banner; `sendChannelName` is the
// send channel's name, none without one.
ContextLook contextLookFor(const std::optional<QString>& senderLabel, const std::optional<QString>& sendChannelName,
                           bool narrow);

// An arrow (up and right for sending, down and left for received) and the text,
// cut with an ellipsis. Tapping it asks for the send channel picker, except
// while a page is shown or a send-channel change is under way.
class ContextIndicator final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIcon = 13;

    explicit ContextIndicator(QWidget* parent = nullptr);

    void setLook(const ContextLook& look);
    const ContextLook& look() const { return _look; }
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    bool isTappable() const { return !_look.incoming && !_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont _textFont() const;

    ContextLook _look;
    bool _busy = false;
};

}  // namespace corvane::screens
