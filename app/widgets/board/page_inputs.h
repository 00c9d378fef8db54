#pragma once

// What a view page's content depends on: a page is rebuilt only when these
// differ from those of its last build.

#include <QVariant>
#include <QVariantList>

#include <utility>

namespace corvane::widgets {

class PageInputs {
public:
    PageInputs() = default;
    explicit PageInputs(QVariantList values) : _values(std::move(values)) {}

    const QVariantList& values() const { return _values; }

    // Equal when the lists have the same length and each pair is equal
    // (absent values equal each other); new lists of equal values compare equal.
    friend bool operator==(const PageInputs& a, const PageInputs& b) {
        if (a._values.size() != b._values.size()) return false;
        for (qsizetype i = 0; i < a._values.size(); ++i) {
            const QVariant& x = a._values[i];
            const QVariant& y = b._values[i];
            if (x.isNull() != y.isNull() || (!x.isNull() && x != y)) return false;
        }
        return true;
    }

private:
    QVariantList _values;
};

}  // namespace corvane::widgets
