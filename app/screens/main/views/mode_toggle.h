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

    void setView(models::MainView view);
    models::MainView view() const { return _view; }
    // Words on wide windows, icons only on narrower ones.
    void setWindowSize(QSizeF window);
    QToolButton* segment(models::MainView view) const;

signals:
    void chosen(corvane::models::MainView view);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _restyle();

    QList<QToolButton*> _segments;
    models::MainView _view = models::MainView::classic;
    QSizeF _window{1280, 800};
};

// The icon glyph of a view's segment.
QString viewGlyph(models::MainView view);

}  // namespace corvane::screens
