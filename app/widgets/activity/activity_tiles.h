#pragma once

// The four headline figures of the activity statistics, shared by the account
// screen's activity section and the activity screen, with the summary box and
// the note shown while nothing has been counted.

#include "services/activity/activity_data.h"
#include "widgets/activity/activity_panel.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <optional>

namespace corvane::widgets {

class ThemedLabel;

struct TileText {
    QString label;
    QString value;  // empty: "none yet"
    QString note;   // empty: no note
    friend bool operator==(const TileText&, const TileText&) = default;
};

// Pages, median answer time, never acknowledged, slowest hour.
QList<TileText> activityTileTexts(const services::ActivityData& data);

// 4 to a row from 620 wide, else 2; 10 apart both ways.
int tilesPerRow(int width);
// The tiles' rectangles for the width, given each row's height.
QList<QRect> tileRects(int width, int count, int rowHeight);

class ActivityTile final : public ActivityPanelFrame {
    Q_OBJECT

public:
    explicit ActivityTile(const TileText& text, QWidget* parent = nullptr);
    void setText(const TileText& text);
    const TileText& text() const { return _text; }

private:
    TileText _text;
    ThemedLabel* _label;
    ThemedLabel* _value;
    ThemedLabel* _note;
};

class ActivityTiles final : public QWidget {
    Q_OBJECT

public:
    explicit ActivityTiles(const services::ActivityData& data, QWidget* parent = nullptr);

    void setData(const services::ActivityData& data);
    const QList<ActivityTile*>& tiles() const { return _tiles; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {620, heightForWidth(620)}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int _rowHeight() const;
    QList<ActivityTile*> _tiles;
};

// "The week in a few words" over the summary text, or "Writing this week's summary…" without one.
class ActivitySummaryBox final : public QWidget {
    Q_OBJECT

public:
    explicit ActivitySummaryBox(const std::optional<services::ActivitySummary>& summary, QWidget* parent = nullptr);
    void setSummary(const std::optional<services::ActivitySummary>& summary);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedLabel* _text;
};

// The note shown while nothing has been counted.
ThemedLabel* activityEmptyNote(QWidget* parent = nullptr);

}  // namespace corvane::widgets
