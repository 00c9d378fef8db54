#pragma once

#include <QWidget>

namespace corvane::screens {

// Stands where the boot screen will be until the start-up screens exist.
class PlaceholderScreen final : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderScreen(QWidget* parent = nullptr);
};

}  // namespace corvane::screens
