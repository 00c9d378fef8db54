#pragma once

// Base of the model's immutable records: the fields live in one shared, const
// payload, so copies are cheap and `isSameAs` tells callers whether an
// operation changed anything (an operation that changes nothing hands back the
// same payload).

#include <concepts>
#include <memory>
#include <utility>

namespace corvane::models {

template <typename Data>
class SharedRecord {
public:
    // Payload identity: true for copies of the same record.
    bool isSameAs(const SharedRecord& other) const { return d_ == other.d_; }

    // Field-by-field equality, for records whose payload defines it.
    friend bool operator==(const SharedRecord& a, const SharedRecord& b) requires std::equality_comparable<Data> {
        return a.d_ == b.d_ || *a.d_ == *b.d_;
    }

protected:
    SharedRecord() : d_(std::make_shared<const Data>()) {}
    explicit SharedRecord(Data data) : d_(std::make_shared<const Data>(std::move(data))) {}

    const Data& d() const { return *d_; }

private:
    std::shared_ptr<const Data> d_;
};

}  // namespace corvane::models
