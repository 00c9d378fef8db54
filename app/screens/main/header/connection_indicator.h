#pragma once

#include "services/page/page_connection_state.h"

#include <QString>
#include <QWidget>

namespace corvane::screens {

// How the header shows the link: the text, the status colour it takes, and
// whether it is loud (a large dot and bold strong text) or quiet.
struct ConnectionLook {
    enum class Role { good, warning, bad, idle };
    QString text;
    Role role = Role::idle;
    bool loud = false;

    friend bool operator==(const ConnectionLook&, const ConnectionLook&) = default;
};

// The first matching row of the indicator's table wins.
ConnectionLook connectionLookFor(services::PageConnectionState state, int reconnectLevel, bool longOutage);

// A dot in the status colour and the state's text, cut with an ellipsis.
class ConnectionIndicator final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLoudDot = 14;
    static constexpr int kQuietDot = 8;

    explicit ConnectionIndicator(QWidget* parent = nullptr);

    void setLook(const ConnectionLook& look);
    const ConnectionLook& look() const { return _look; }
    QColor dotColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont _textFont() const;
    int _dotSize() const { return _look.loud ? kLoudDot : kQuietDot; }

    ConnectionLook _look;
};

}  // namespace corvane::screens
