#pragma once

// The header's five-segment view toggle. A segment acts on press, not on
// release, so switching feels immediate.

#include "models/core/main_view.h"

#include <QList>
#include <QSizeF>
#include <QWidget>

class QToolButton;

namespace corvane::screens {

class ModeToggle final : public QWidget {
    Q_OBJECT

public:
    explicit ModeToggle(QWidget* parent = nullptr);

    void setView(services::MainView view);
    services::MainView view() const { return _view; }
    // Words on wide windows, icons only on narrower ones.
    void setWindowSize(QSizeF window);
    QToolButton* segment(services::MainView view) const;

signals:
    void chosen(corvane::services::MainView view);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    QList<QToolButton*> _segments;
    services::MainView _view = services::MainView::classic;
    QSizeF _window{1280, 800};
};

// The icon glyph of a view's segment.
QString viewGlyph(services::MainView view);

}  // namespace corvane::screens
