#pragma once

// Which board button named who, what or where, by its label: read from the board
// the main screen last loaded, shared by the activity recorders that label events.

#include "models/board/button_purpose.h"
#include "models/layout/layout.h"

#include <QHash>
#include <QString>

#include <optional>

namespace corvane::services {

class ActivityColumns {
public:
    // Replaces the table from the board; no board leaves it as it was.
    void useLayout(const std::optional<models::Layout>& layout, const std::optional<QString>& roomColumn);
    // The purpose of a trimmed label; none for labels the board does not hold.
    std::optional<models::ButtonPurpose> purposeOf(const QString& value) const;
    qsizetype size() const { return _purposes.size(); }

private:
    QHash<QString, models::ButtonPurpose> _purposes;
};

}  // namespace corvane::services
