#pragma once

// One person of the room list: a round token with the monogram, the name (and
// the staff-day caption), the state words, a running clock and the actions.
// Painted in one piece; the actions are buttons, made when the row is first
// shown (a long list shows its rows as they come into sight). The row is kept
// per person across rebuilds and only takes a new look.

#include "widgets/corv_button.h"
#include "widgets/room_list/person_row_look.h"
#include "widgets/room_list/room_list_context.h"
#include "widgets/room_list/tap_surface.h"

namespace corvane::widgets::room_list {

class PersonRow final : public TapSurface {
    Q_OBJECT

public:
    static constexpr int kHeight = 52;
    static constexpr int kCompactHeight = 90;
    static constexpr int kIndent = 40;

    PersonRow(const ListContext& context, const QString& key, QWidget* parent);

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
    // The row, then its actions left to right, as Tab reaches them.
    QList<QWidget*> tabStops() { return {this, _today, _state, _move, _checkout}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void _tapped() override;

private:
    void _makeActions();
    void _placeActions();
    void _nameForAccessibility();
    int _clockWidthFor(const QString& text) const;
    QList<CorvButton*> _shownActions() const;

    const ListContext& _ctx;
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
