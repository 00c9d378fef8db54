#pragma once

#include <QWidget>

namespace corvane::screens {

// A screen that is reachable but not built yet: its title and a way back.
// The real screens replace these one by one, keeping their constructors.
class StandInScreen : public QWidget {
    Q_OBJECT

public:
    StandInScreen(const QString& name, const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane::screens
