#pragma once

#include <QStringList>
#include <QWidget>

namespace corvane::screens {

// The names of the listened channels joined with ", "; "No channels" when none.
QString channelSwitcherText(const QStringList& visibleNames);

// A small rounded box with a tuning icon and the listened channels' names, cut
// with an ellipsis. Tapping it asks for the listen-channels dialog.
class ChannelSwitcher final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIcon = 14;

    explicit ChannelSwitcher(QWidget* parent = nullptr);

    void setNames(const QStringList& visibleNames);
    const QString& text() const { return _text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont _textFont() const;

    QString _text;
};

}  // namespace corvane::screens
