#pragma once

// The history pane at the right-hand edge, its drag handle and the header's
// button that shows or hides it.

#include "screens/main/views/history_board.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>

namespace corvane::screens {

class HistoryPane final : public QWidget {
    Q_OBJECT

public:
    HistoryPane(const HistoryBoardFactory& boards, HistoryBoardOptions options, QWidget* parent = nullptr);
    void setSpan(double width);
    QWidget* board() const { return _board; }

signals:
    void closeRequested();

private:
    QPointer<QWidget> _board;
};

// A 12-wide strip with a centred grip; reports each horizontal drag step.
class HistoryPaneHandle final : public QWidget {
    Q_OBJECT

public:
    explicit HistoryPaneHandle(QWidget* parent = nullptr);

signals:
    void dragged(double deltaX);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<double> _lastX;  // global
};

class HistoryPaneButton final : public QToolButton {
    Q_OBJECT

public:
    explicit HistoryPaneButton(QWidget* parent = nullptr);
    void setState(bool shown, bool showsWords);
};

}  // namespace corvane::screens
