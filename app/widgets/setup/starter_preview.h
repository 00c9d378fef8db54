#pragma once

// A read-only look at a starter set: a line naming its kind, its three columns
// as chips and a line on the room states, replies and lists that come with it.

#include "models/layout/starter_set.h"

#include <QWidget>

namespace corvane::widgets {

class StarterPreview final : public QWidget {
    Q_OBJECT

public:
    explicit StarterPreview(models::StarterSet set, QWidget* parent = nullptr);
    const models::StarterSet& set() const { return _set; }

    // "A day spa setup. You can change any of it later in Setup."
    static QString introText(const models::StarterSet& set);
    static QString extrasText(const models::StarterSet& set);

private:
    models::StarterSet _set;
};

}  // namespace corvane::widgets
