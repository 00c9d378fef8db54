#pragma once

#include <QWidget>

namespace corvane::screens::setup {

// The Get started tab: its scope line; the starter and sample-office cards join it.
class StartTab final : public QWidget {
    Q_OBJECT

public:
    explicit StartTab(QWidget* parent = nullptr);
};

}  // namespace corvane::screens::setup
