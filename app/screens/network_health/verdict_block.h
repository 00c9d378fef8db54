#pragma once

#include "screens/network_health/network_verdict.h"

#include <QWidget>

namespace corvane::widgets {
class ThemedLabel;
}

namespace corvane::screens {

// The verdict box: the verdict background, a 2 px border and a 14 px dot in
// the verdict's colour, the headline (17 px, bold) and the detail (12 px).
class VerdictBlock final : public QWidget {
    Q_OBJECT

public:
    explicit VerdictBlock(QWidget* parent = nullptr);

    void setVerdict(const NetworkVerdict& verdict);
    const NetworkVerdict& verdict() const { return _verdict; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NetworkVerdict _verdict;
    widgets::ThemedLabel* _headline;
    widgets::ThemedLabel* _detail;
};

}  // namespace corvane::screens
