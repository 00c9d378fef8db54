#pragma once

// The side pane of a person: who and where, a patient's label, a staff
// member's day, the status chips with a patient's countdown, the status words
// of staff while designing, where to move the person, checking out, and the
// day's history.

#include "models/people/presence.h"
#include "widgets/floor/plan/floor_pane_context.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorPersonPane final : public QWidget {
    Q_OBJECT

public:
    FloorPersonPane(const FloorPaneContext& context, const models::Presence& person);

    // A patient's label keeps at most this many characters.
    static constexpr int kLabelMax = 8;

private:
    enum class Act { checkout, makeRoom };

    QWidget* _title();
    QWidget* _labelField();
    QWidget* _staffDay();
    QWidget* _staffStatus();
    QWidget* _patientStatus();
    QWidget* _statusWords();
    QWidget* _moveTo();
    QWidget* _visit();
    QWidget* _history();
    void _act(Act kind);

    FloorPaneContext _c;
    models::Presence _p;
};

}  // namespace corvane::widgets::floor
