/*
 * Keeps the channel selection, the channel names and the muted channels as separate preference
 * entries, each under a fixed name. Simple values go directly to the store or through the shared
 * device_prefs helpers, while the names travel as one JSON object and the muted ids as a sorted
 * list. Nothing is cached, so a getter reads the store again. No body waits between its read and
 * its write, so a change built on the stored value is not split by another task of the same
 * thread.
 */
#include "services/device/channel_choice_store.h"

#include "models/core/json_read.h"
#include "services/device/device_prefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace corvane::services {

namespace {

using device_prefs::key;

// These texts are the stored names themselves: after a change of one, the value kept under the old
// text would read as absent. DeviceStore uses the same texts, so both classes work on the same
// entries.
constexpr auto kChannelNames = "channel_names_v1";
constexpr auto kSelectedChannels = "selected_channels_v1";
constexpr auto kSelectionOwned = "selection_owned_v1";
constexpr auto kAccountUnpinMigrated = "account_unpin_migrated_v1";
constexpr auto kMutedChannels = "muted_channels_v1";

// A JSON value's text form; null reads as the empty text.
QString jsonText(const nlohmann::json& value) {
    // Null and strings are taken out first because dump() would print null as a word and a string
    // with its quotes. Other values keep their JSON form, so the number 7 becomes the text 7.
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}  // namespace

QCoro::Task<ChannelChoiceStore::Result<QStringList>> ChannelChoiceStore::selectedChannels() {
    auto read = _prefs->readTextList(key(kSelectedChannels));
    if (!read) co_return read.error();
    // A selection that was never stored reads as the empty list, the same as one stored empty.
    co_return read.value().value_or(QStringList());
}

QCoro::Task<ChannelChoiceStore::Status> ChannelChoiceStore::setSelectedChannels(QStringList channelIds) {
    // The first of equal ids keeps its place: b, a, b is stored as b, a.
    channelIds.removeDuplicates();
    co_return _prefs->writeTextList(key(kSelectedChannels), channelIds);
}

QCoro::Task<ChannelChoiceStore::Result<bool>> ChannelChoiceStore::selectionOwned() {
    co_return device_prefs::flagOr(*_prefs, kSelectionOwned, false);
}

QCoro::Task<ChannelChoiceStore::Status> ChannelChoiceStore::setSelectionOwned() {
    co_return _prefs->writeFlag(key(kSelectionOwned), true);
}

QCoro::Task<ChannelChoiceStore::Result<bool>> ChannelChoiceStore::accountUnpinMigrated() {
    co_return device_prefs::flagOr(*_prefs, kAccountUnpinMigrated, false);
}

QCoro::Task<ChannelChoiceStore::Status> ChannelChoiceStore::setAccountUnpinMigrated() {
    co_return _prefs->writeFlag(key(kAccountUnpinMigrated), true);
}

QCoro::Task<ChannelChoiceStore::Result<QMap<QString, QString>>> ChannelChoiceStore::channelNames() {
    auto read = _prefs->readText(key(kChannelNames));
    if (!read) co_return read.error();
    QMap<QString, QString> names;
    if (!read.value() || read.value()->isEmpty()) co_return names;
    // The shared reader bounds the nesting: printing a value nested deeper would
    // exhaust the stack.
    const auto parsed = models::parseJson(*read.value());
    // Text that does not parse, or parses to something other than an object, gives the empty map;
    // only a failed read of the store is an error.
    if (!parsed || !parsed->is_object()) co_return names;
    // Plain json, so nested values print with sorted keys as they always have.
    const nlohmann::json doc(*parsed);
    for (const auto& [name, value] : doc.items()) names.insert(QString::fromStdString(name), jsonText(value));
    co_return names;
}

QCoro::Task<ChannelChoiceStore::Status> ChannelChoiceStore::setChannelNames(QMap<QString, QString> names) {
    // Starting from an object makes an empty map print as {} instead of null. QMap yields its keys
    // sorted and ordered_json keeps that order, so equal maps give equal text.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        doc[it.key().toStdString()] = it.value().toStdString();
    }
    co_return _prefs->writeText(key(kChannelNames), QString::fromStdString(doc.dump()));
}

QCoro::Task<ChannelChoiceStore::Result<QSet<QString>>> ChannelChoiceStore::mutedChannels() {
    co_return device_prefs::textSet(*_prefs, kMutedChannels);
}

QCoro::Task<ChannelChoiceStore::Status> ChannelChoiceStore::setChannelMuted(QString channelId, bool muted) {
    // An empty id reports success and leaves the store untouched, so it cannot enter the list.
    if (channelId.isEmpty()) co_return Status();
    auto stored = device_prefs::textSet(*_prefs, kMutedChannels);
    // Stopping here protects the list: going on with an empty set would write over the ids already
    // muted.
    if (!stored) co_return stored.error();
    QSet<QString> set = std::move(stored).value();
    if (muted)
        set.insert(channelId);
    else
        set.remove(channelId);
    // A QSet has no fixed order; sorting makes the same set of ids always give the same stored
    // list.
    QStringList sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    co_return _prefs->writeTextList(key(kMutedChannels), sorted);
}

// The muted channels and the unpin migration mark are left out on purpose of the list, so they
// outlast a change of account.
QCoro::Task<ChannelChoiceStore::Status> ChannelChoiceStore::clearAccountScoped() {
    co_return device_prefs::removeAll(*_prefs, {kSelectedChannels, kSelectionOwned, kChannelNames});
}

}  // namespace corvane::services
