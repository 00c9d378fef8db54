#pragma once

// The user's edits of a list laid on top of what another writer made of it
// meanwhile (a starter or sample office applied while the list was edited). The
// edits are what changed from `base` (the list as last read) to `mine`; the
// result is `theirs` with the entries the user removed taken out, those the user
// changed put in their place, and those the user added at the end. Entries are
// known by their key; an entry changed on both sides is `combine`d.

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <utility>

namespace corvane::screens::setup {

template <typename T, typename KeyOf, typename Combine>
QList<T> mergeOnTop(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs, KeyOf keyOf, Combine combine) {
    using Key = decltype(keyOf(std::declval<const T&>()));
    QHash<Key, T> before;
    for (const T& one : base)
        if (!before.contains(keyOf(one))) before.insert(keyOf(one), one);
    QSet<Key> kept;
    for (const T& one : mine) kept.insert(keyOf(one));
    QList<T> out;
    for (const T& one : theirs)
        if (!before.contains(keyOf(one)) || kept.contains(keyOf(one))) out << one;
    for (const T& one : mine) {
        const Key key = keyOf(one);
        const auto was = before.constFind(key);
        if (was != before.cend() && *was == one) continue;
        const auto at = std::find_if(out.begin(), out.end(), [&](const T& there) { return keyOf(there) == key; });
        if (at == out.end())
            out << one;
        else
            *at = was != before.cend() ? combine(*was, one, *at) : one;
    }
    return out;
}

// The same, where an entry changed on both sides takes the user's version.
template <typename T, typename KeyOf>
QList<T> mergeOnTop(const QList<T>& base, const QList<T>& mine, const QList<T>& theirs, KeyOf keyOf) {
    return mergeOnTop(base, mine, theirs, keyOf, [](const T&, const T& own, const T&) { return own; });
}

}  // namespace corvane::screens::setup
