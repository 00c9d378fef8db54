#pragma once

#include <QHash>
#include <QObject>

#include <optional>

namespace corvane::widgets {

// Labels that shrink to fit share one size: each member reports the largest
// size at which its own text fits, and every member draws at the smallest of
// those. Members leave the group when they are destroyed.
class ShrinkGroup final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Records the member's own fitting size; `changed` follows when the common
    // size moves.
    void report(QObject* member, int pixelSize);
    void remove(QObject* member);
    // The common size; none until a member reported.
    std::optional<int> size() const;
    int members() const { return int(_sizes.size()); }

signals:
    void changed();

private:
    QHash<QObject*, int> _sizes;
};

}  // namespace corvane::widgets
