#pragma once

// The room list's column: the hint, one group per room of the board, the last
// group, and under a header or a row the one open chip row, in a scrolling
// panel. It keeps one row per person and one header per group across builds,
// scrolls to a located row and pulses its halo.

#include "widgets/room_list/list_panel.h"
#include "widgets/room_list/room_list_context.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace corvane::widgets::room_list {

class GroupHeader;
class ListBody;
class PersonRow;

// The located row's glow, one way.
inline constexpr int kListGlowMs = 900;
// Locate scrolls its row this far down the visible area, over this time.
inline constexpr double kLocateScrollFraction = 0.3;
inline constexpr int kLocateScrollMs = 300;

class RoomListColumn final : public ListPanel {
    Q_OBJECT

public:
    RoomListColumn(const ListContext& context, QWidget* parent);
    ~RoomListColumn() override;

    // Places every group and row as the context says now.
    void build(bool compact);
    // Rows and headers take the compact look (or leave it); `relayout` then moves them.
    void setCompact(bool compact);
    void relayout();
    // Repaints the clocks of the rows in sight.
    void tickClocks();
    // The labels made once follow the theme.
    void retint();

    PersonRow* rowOf(const QString& key) const { return _rows.value(key); }
    GroupHeader* headerOf(const QString& key) const { return _headers.value(key); }
    // The column's controls in the order they are shown: each header, its actions and
    // the chips it opened, then its rows, each with its actions and chips.
    QList<QWidget*> tabOrder() const;

    // Scrolls the row a little way down the visible part, animated.
    void scrollToRow(const QString& key);
    // Where an animated scroll is heading; -1 when none ran.
    int scrollTarget() const { return _scrollTarget; }

    // The located row's halo pulses while `on`.
    void setGlowing(bool on);
    bool glowRunning() const;
    // The halo's opacity: 0.9 at rest, 0.6075 to 0.9 while pulsing.
    double pulse() const;
    // Sets the pulse by hand (benchmarks and shots: a frame mid-pulse).
    void setGlowValueForFrame(double value);

private:
    void _placeGroup(const QString& key, const QString& title, const std::optional<QString>& room,
                     const QList<models::Presence>& people, QList<QWidget*>& items);
    void _placeRows(const QString& key, const QList<models::Presence>& people, QList<QWidget*>& items);
    QWidget* _roomChips(const QString& room);
    QWidget* _callChips(const QString& room);
    QWidget* _personChips(const models::Presence& person);
    QWidget* _personStateChips(const models::Presence& person, const QString& label);
    QWidget* _moveChips(const models::Presence& person, const QString& label);
    QWidget* _dayChips(const models::Presence& person);
    QLabel* _nobodyLabel(const QString& key);
    QLabel* _groupEnd(const QString& key);
    void _dropUnused(const QSet<QString>& rowKeys, const QSet<QString>& groupKeys);

    const ListContext& _ctx;
    bool _compact = false;
    ListBody* _list = nullptr;
    QLabel* _hint = nullptr;
    // One row per presence key, kept for the life of the view.
    QHash<QString, PersonRow*> _rows;
    QHash<QString, GroupHeader*> _headers;
    QHash<QString, QLabel*> _nobody;
    QList<QPointer<QWidget>> _chipRows;
    // The pieces of the last build, top to bottom.
    QList<QPointer<QWidget>> _placed;
    QVariantAnimation* _glow = nullptr;
    QVariantAnimation* _scroll = nullptr;
    int _scrollTarget = -1;
};

}  // namespace corvane::widgets::room_list
