#pragma once

#include <QWidget>

namespace corvane::screens {

// The amber "No alert sound" chip: shown while the audio probe is locked. It
// explains itself on hover and does nothing when tapped.
class SoundChip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIcon = 14;

    explicit SoundChip(QWidget* parent = nullptr);

    static QString text();
    static QString hint();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont _textFont() const;
};

}  // namespace corvane::screens
