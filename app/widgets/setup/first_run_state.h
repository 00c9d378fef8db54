#pragma once

// What the first-run dialog holds while it is open: the step, the chosen kind,
// the room count, the name fields and a drafted starter, with the moves
// between steps. No widgets, so the navigation can be checked on its own.

#include "models/layout/first_run_choice.h"
#include "models/layout/starter_set.h"

#include <QStringList>

#include <optional>

namespace corvane::widgets {

class FirstRunDialogState {
public:
    static constexpr int kMaxNames = 6;
    static constexpr int kNameLength = 40;

    enum Step { kind = 0, rooms = 1, names = 2, drafted = 3 };

    int step() const { return _step; }
    const std::optional<models::StarterKind>& chosenKind() const { return _kind; }
    int roomCount() const { return _rooms; }
    const QStringList& nameFields() const { return _nameFields; }
    const std::optional<models::StarterSet>& draftedSet() const { return _drafted; }

    // The chosen kind's built-in starter.
    std::optional<models::StarterSet> set() const;
    // The kind's starter has numbered rooms.
    bool asksRooms() const;
    std::optional<QString> roomWord() const;
    // The starter's other where labels, joined with ", ".
    QString otherRooms() const;
    bool canLower() const { return _rooms >= 2; }
    bool canRaise() const;
    bool canAddName() const { return _nameFields.size() < kMaxNames; }
    bool canGoOn() const { return _kind.has_value(); }

    void pick(models::StarterKind kind);
    void next();
    void back();
    void lower();
    void raise();
    void addName();
    void setName(int index, const QString& text);
    // The describe panel drafted a starter: its kind, then its review.
    void draft(const models::StarterSet& set);
    // Back to the kinds with the drafted kind kept.
    void startOver();

    models::FirstRunChoice finish() const;
    // Only meaningful with a draft.
    models::FirstRunChoice useDraft() const;

private:
    int _step = kind;
    std::optional<models::StarterKind> _kind;
    int _rooms = 0;
    QStringList _nameFields;
    std::optional<models::StarterSet> _drafted;
};

}  // namespace corvane::widgets
