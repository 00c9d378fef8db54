#pragma once

// The room list's pane: the quick replies of an incoming page, then the Locate
// chooser, the selected room or person, or a short explanation. Its running
// lines follow the clock each second without a rebuild. It keeps the label
// being typed for a patient.

#include "models/core/timestamp.h"
#include "widgets/room_list/list_panel.h"
#include "widgets/room_list/room_list_context.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;

namespace corvane::widgets::room_list {

class RoomListPane final : public ListPanel {
    Q_OBJECT

public:
    RoomListPane(const ListContext& context, QWidget* parent);

    // Builds the content anew; `fullWidth` adds "‹ Back to list".
    void build(bool fullWidth);
    bool hasContent() const { return bool(_content); }
    QWidget* content() const { return _content; }
    // The pane's controls in their order: its frame, then the content top to bottom.
    QList<QWidget*> tabOrder() const;
    // The running lines read `clock`.
    void tickClocks(models::Timestamp clock);

private:
    void _quickReplies(QWidget* content);
    void _nothing(QWidget* content);
    void _room(QWidget* content, const QString& room);
    void _roomVisits(QWidget* content, const QString& room, const QString& noun);
    void _person(QWidget* content, const models::Presence& person);
    void _labelSection(QWidget* content, const models::Presence& person);
    void _history(QWidget* content, const models::Presence& person);
    void _locate(QWidget* content);
    void _liveLabel(QLabel* label, std::function<QString(models::Timestamp)> text);

    const ListContext& _ctx;
    // Holds the content; the old content stays hidden in it until the rebuild is done.
    QWidget* _holder = nullptr;
    QPointer<QWidget> _content;
    QList<QPair<QPointer<QLabel>, std::function<QString(models::Timestamp)>>> _live;
    // The label being typed, and for whom.
    QString _labelText;
    std::optional<QString> _labelFor;
};

}  // namespace corvane::widgets::room_list
