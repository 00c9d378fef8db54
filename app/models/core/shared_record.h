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
    bool isSameAs(const SharedRecord& other) const { return _shared == other._shared; }

    // Field-by-field equality, for records whose payload defines it.
    // (No <concepts> here: moc, which reads this through the widgets' headers, cannot parse it.)
    friend bool operator==(const SharedRecord& a, const SharedRecord& b) requires requires(const Data& x) { x == x; }
    { return a._shared == b._shared || *a._shared == *b._shared; }

protected:
    SharedRecord() : _shared(std::make_shared<const Data>()) {}
    explicit SharedRecord(Data data) : _shared(std::make_shared<const Data>(std::move(data))) {}
    // A record on the payload another record already holds.
    explicit SharedRecord(std::shared_ptr<const Data> payload) : _shared(std::move(payload)) {}

    const Data& _d() const { return *_shared; }
    const std::shared_ptr<const Data>& _payload() const { return _shared; }

private:
    std::shared_ptr<const Data> _shared;
};

}  // namespace corvane::models
