#pragma once

#include <QAbstractButton>

namespace corvane::screens {

// A gear in a small box with rounded corners: opens the settings chooser.
class SettingsButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kIcon = 16;
    static constexpr int kBox = 32;

    explicit SettingsButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kBox, kBox}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane::screens
