#pragma once

// The status lists as "id:name", in their order, to compare against a table.

#include "models/people/status_list.h"

#include <QList>
#include <QStringList>

namespace corvane::testing {

inline QStringList listNames(const QList<models::StatusList>& lists) {
    QStringList out;
    for (const auto& l : lists) out.append(l.id() + ":" + l.name());
    return out;
}

}  // namespace corvane::testing
