#pragma once

// One person of the room list: a round token with the monogram, the name (and
// the staff-day caption), the state words, a running clock and the actions.
// Painted in one piece; the actions are buttons, made when the row is first
// shown (a long list shows its rows as they come into sight). The row is kept
// per person across rebuilds and only takes a new look.

#include "models/people/presence.h"
#include "widgets/corv_button.h"

#include <QColor>
#include "widgets/room_list/tap_surface.h"

namespace corvane::widgets {
class RoomListView;
}

namespace corvane::widgets::room_list {

// What a row shows, decided at each build.
struct RowLook {
    models::Presence person;
    bool selected = false;
    bool overdue = false;
    bool incoming = false;
    bool located = false;
    bool stale = false;
    bool pill = false;
    QColor token;
    QString monogram;
    QString name;
    QColor nameColour;
    bool nameBold = true;
    QString caption;  // the staff-day caption, under the name
    QColor captionColour;
    QString words;
    QColor wordsColour;
    bool today = false;     // "Today…"
    bool checkout = false;  // "Check out"
};

class PersonRow final : public TapSurface {
    Q_OBJECT

public:
    static constexpr int kHeight = 52;
    static constexpr int kCompactHeight = 90;
    static constexpr int kIndent = 40;

    PersonRow(RoomListView& view, const QString& key, QWidget* parent);

    const QString& key() const { return _key; }
    const RowLook& look() const { return _look; }
    void setLook(RowLook look, bool compact);
    int rowHeight() const { return _compact ? kCompactHeight : kHeight; }
    // Repaints the clock alone.
    void updateClock();
    QRect clockRect() const;
    // The clock as painted now.
    QString clockText() const;

    // The actions; null until the row is first shown.
    CorvButton* todayButton() const { return _today; }
    CorvButton* stateButton() const { return _state; }
    CorvButton* moveButton() const { return _move; }
    CorvButton* checkoutButton() const { return _checkout; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void tapped() override;

private:
    void _makeActions();
    void _placeActions();
    int clockWidthFor(const QString& text) const;
    QFont clockFont() const;
    QList<CorvButton*> _shownActions() const;

    RoomListView& _view;
    QString _key;
    RowLook _look;
    bool _compact = false;
    CorvButton* _today = nullptr;
    CorvButton* _state = nullptr;
    CorvButton* _move = nullptr;
    CorvButton* _checkout = nullptr;
    int _mainRight = 0;
    int _clockWidth = 56;
};

}  // namespace corvane::widgets::room_list
