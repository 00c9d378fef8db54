#pragma once

// The emergency screen's small pieces: the red failure banner and the centred
// message with its "Retry" button.

#include <QStringList>
#include <QWidget>

#include <functional>

namespace corvane::widgets {

// "EMERGENCY NOT SENT. Tap to retry" on a full-width red bar with rounded corners.
class EmergencyBanner final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kText = "EMERGENCY NOT SENT. Tap to retry";

    explicit EmergencyBanner(QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onTap;
};

// A message in centred lines (16 px), a 16 px gap and a neutral "Retry" button 160 x 48.
class EmergencyMessage final : public QWidget {
    Q_OBJECT

public:
    EmergencyMessage(const QStringList& lines, std::function<void()> onRetry, QWidget* parent = nullptr);
    QString text() const { return _text; }

private:
    QString _text;
};

}  // namespace corvane::widgets
