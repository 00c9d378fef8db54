#pragma once

// Base of the model's immutable records: the fields live in one shared, const
// payload, so copies are cheap and `isSameAs` tells callers whether an
// operation changed anything (an operation that changes nothing hands back the
// same payload).

#include <memory>
#include <utility>

namespace corvane::models {

template <typename Data>
class SharedRecord {
public:
    // Payload identity: true for copies of the same record.
    bool isSameAs(const SharedRecord& other) const { return _d == other._d; }

    // Field-by-field equality, for records whose payload defines it.
    // (No <concepts> here: moc, which reads this through the widgets' headers, cannot parse it.)
    friend bool operator==(const SharedRecord& a, const SharedRecord& b) requires requires(const Data& x) { x == x; }
    { return a._d == b._d || *a._d == *b._d; }

protected:
    SharedRecord() : _d(std::make_shared<const Data>()) {}
    explicit SharedRecord(Data data) : _d(std::make_shared<const Data>(std::move(data))) {}
    // A record on the payload another record already holds.
    explicit SharedRecord(std::shared_ptr<const Data> payload) : _d(std::move(payload)) {}

    const Data& d() const { return *_d; }
    const std::shared_ptr<const Data>& payload() const { return _d; }

private:
    std::shared_ptr<const Data> _d;
};

}  // namespace corvane::models
