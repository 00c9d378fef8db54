#pragma once

// One channel's column on the history board: its name and a badge with the
// number of pages shown, then the cards, newest first. A column only rebuilds
// its cards when what they show changed.

#include "screens/history_board/board_rules.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace corvane::widgets {
class CorvButton;
}

namespace corvane::screens {

// What a card shows of one page.
struct BoardCardState {
    BoardPage page;
    bool acked = false;
    bool inFlight = false;
    QString sender;
    QString ackerName;  // empty: none known
};

struct BoardColumnActions {
    std::function<void(const BoardPage& page)> tap;
    std::function<void(const BoardPage& page)> ack;
    // A tap with the channel of the column the card was tapped in; the column binds it to `tap`.
    std::function<void(const BoardPage& page, const models::ChannelItem& channel)> tapIn;
};

class BoardCard final : public QWidget {
    Q_OBJECT

public:
    BoardCard(BoardCardState state, BoardMetrics metrics, BoardColumnActions actions, QWidget* parent = nullptr);

    const BoardCardState& state() const { return _state; }
    QString metaLine() const;
    QString ackedLine() const;
    widgets::CorvButton* ackButton() const { return _ack; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int _textHeight(int width) const;

    BoardCardState _state;
    BoardMetrics _metrics;
    BoardColumnActions _actions;
    BoardCardContent _content;
    widgets::CorvButton* _ack = nullptr;
};

class BoardColumn final : public QWidget {
    Q_OBJECT

public:
    BoardColumn(models::ChannelItem channel, int position, BoardMetrics metrics, BoardColumnActions actions,
                QWidget* parent = nullptr);

    const models::ChannelItem& channel() const { return _channel; }
    void setChannel(models::ChannelItem channel, int position);
    // Rebuilds the cards only when the pages, their acknowledgements or flights changed.
    void setCards(const QList<BoardCardState>& cards);
    QList<BoardCard*> cards() const;
    int badge() const { return int(_cards.size()); }
    // How many times the cards were rebuilt.
    int rebuilds() const { return _rebuilds; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _name;
    QLabel* _badge;
    QScrollArea* _scroll;
    QWidget* _list;
    QVBoxLayout* _listLayout;
    QLabel* _empty;
    models::ChannelItem _channel;
    int _position = 0;
    BoardMetrics _metrics;
    BoardColumnActions _actions;
    QList<BoardCardState> _cards;
    int _rebuilds = 0;
};

}  // namespace corvane::screens
