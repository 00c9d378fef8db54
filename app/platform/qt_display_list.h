#pragma once

#include <QList>
#include <QObject>
#include <QRectF>

namespace corvane::platform {

// The display-list service: the visible area of every display (the part not
// taken by panels and docks), primary first.
class QtDisplayList final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kServiceName = "displays";

    using QObject::QObject;

    QList<QRectF> visibleAreas() const;
};

}  // namespace corvane::platform
