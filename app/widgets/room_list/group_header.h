#pragma once

// The header of one group of the room list: arrow, title, the room's state bar,
// words and age, the head count, and for rooms "State…" and "Call…". A tap on
// the header, or Space or Enter on it, collapses or expands the group (and
// selects a room).

#include "widgets/corv_button.h"
#include "widgets/room_list/group_header_look.h"
#include "widgets/room_list/room_list_context.h"
#include "widgets/room_list/tap_surface.h"

namespace corvane::widgets::room_list {

class GroupHeader final : public TapSurface {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kCompactHeight = 88;

    GroupHeader(const ListContext& context, const QString& key, QWidget* parent);

    const QString& key() const { return _key; }
    const HeaderLook& look() const { return _look; }
    void setLook(HeaderLook look, bool compact);
    int headerHeight() const { return _compact ? kCompactHeight : kHeight; }

    // The actions; null until the header is first shown.
    CorvButton* stateButton() const { return _state; }
    CorvButton* callButton() const { return _call; }
    // The header, then its actions, as Tab reaches them.
    QList<QWidget*> tabStops() { return {this, _state, _call}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void _tapped() override;

private:
    void _makeActions();
    void _placeActions();
    void _nameForAccessibility();

    const ListContext& _ctx;
    QString _key;
    HeaderLook _look;
    bool _compact = false;
    CorvButton* _state = nullptr;
    CorvButton* _call = nullptr;
    int _mainRight = 0;
};

}  // namespace corvane::widgets::room_list
