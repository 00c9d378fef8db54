#pragma once

// The room list's toolbar: the next patient number, the new day, Locate with
// the located line, and the collapse switch; the host's emergency button,
// lent to it, ends it.

#include "widgets/room_list/room_list_context.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::widgets::room_list {

class RoomListBar final : public QWidget {
    Q_OBJECT

public:
    RoomListBar(const ListContext& context, QWidget* parent);
    // Gives the host's emergency button back.
    ~RoomListBar() override;

    // Shows what the context says now.
    void refresh();
    // The labels made once follow the theme.
    void retint();
    // "Locate", which opens the Locate pane.
    QWidget* locateButton() const;

private:
    void _lendEmergency();

    const ListContext& _ctx;
    CorvButton* _next = nullptr;
    CorvButton* _newDay = nullptr;
    CorvButton* _locate = nullptr;
    QLabel* _locatedLine = nullptr;
    CorvButton* _locatedClear = nullptr;
    CorvButton* _collapse = nullptr;
    QWidget* _controls = nullptr;
    QPointer<QWidget> _emergency;
};

}  // namespace corvane::widgets::room_list
