#pragma once

// A rounded panel of the room list, the panel colour inside a 1 px border
// line, holding a clear scroll area: the list column and the pane are two.

#include "widgets/room_list/room_list_style.h"

#include <QWidget>

class QScrollArea;

namespace corvane::widgets::room_list {

class ListPanel : public QWidget {
    Q_OBJECT

public:
    // `areaName` names the scroll area.
    ListPanel(const ListColors& colors, const QString& areaName, QWidget* parent);

    QScrollArea* area() const { return _area; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ListColors& _colors;
    QScrollArea* _area = nullptr;
};

}  // namespace corvane::widgets::room_list
