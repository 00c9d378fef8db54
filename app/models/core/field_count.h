#pragma once

// The number of fields of an aggregate, counted by how many values its brace
// initialiser takes. Lets a field list assert that it names every field.

#include <cstddef>

namespace corvane::models {

namespace field_count_detail {

// Converts to any field's type; only ever named in unevaluated checks.
struct AnyField {
    template <typename T>
    operator T() const;
};

}  // namespace field_count_detail

template <typename Aggregate, typename... Taken>
consteval std::size_t fieldCount() {
    if constexpr (requires { Aggregate{Taken{}..., field_count_detail::AnyField{}}; })
        return fieldCount<Aggregate, Taken..., field_count_detail::AnyField>();
    else
        return sizeof...(Taken);
}

}  // namespace corvane::models
