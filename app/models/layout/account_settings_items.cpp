/*
 * Translates account settings to and from layout items, whose tags carry one key and value each.
 * Reading walks every marked item in layout order, so a later item overrides an earlier one with
 * the same key. Saving writes the set values first and then appends carried items, normally those
 * unknownSettingItems picked out of the stored layout. Reader, writer and isKnownSettingKey must
 * agree on the keys, or a setting is lost or stored twice.
 */
#include "models/layout/account_settings_items.h"

#include "models/core/whole_number.h"

#include <limits>

namespace corvane::models {

namespace {

// Must stay in lower case, since it is searched for in lower-cased tags.
const QString kMarker = QStringLiteral("accountsetting;");
const QString kChannelSoundPrefix = QStringLiteral("channelSound.");

// A missing text is parsed as an empty one. The range is checked before the cast, so a number too
// large for int is refused and not wrapped.
std::optional<int> positiveInt(const std::optional<QString>& text) {
    const auto v = parseWholeNumber(text.value_or(QString()));
    if (!v || *v <= 0 || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(*v);
}

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// For key roomTimers and value 300,600 the tag is "accountsetting;key=roomTimers;value=300,600;".
LayoutItem settingItem(const QString& label, qsizetype position, const QString& key, const QString& value) {
    return LayoutItem(label, position, QStringLiteral("none"),
                      kMarker + QStringLiteral("key=") + key + QStringLiteral(";value=") + value + u';');
}

// The marker may stand anywhere in the tag and in any letter case.
template <typename F>
void forEachSettingItem(const std::optional<Layout>& layout, F&& visit) {
    if (!layout) return;
    for (const auto& set : layout->itemSets())
        for (const auto& item : set.items())
            if (item.tag().toLower().contains(kMarker)) visit(item);
}

}  // namespace

std::optional<QString> tagField(const QString& tag, const QString& name) {
    const QString prefix = name + u'=';
    for (const QString& raw : tag.split(u';')) {
        const QString t = raw.trimmed();
        // Only the leading name and "=" are cut off, so the rest may hold further "=" signs:
        // "key=a=b" gives "a=b".
        if (t.startsWith(prefix)) return t.mid(prefix.size()).trimmed();
    }
    return std::nullopt;
}

std::optional<QString> rawTagField(const QString& tag) {
    for (const QString& raw : tag.split(u';')) {
        const QString t = raw.trimmed();
        // Lower case serves the test alone; the key is cut from the untouched token, after the
        // four characters of "key=".
        if (t.toLower().startsWith(QStringLiteral("key="))) return t.mid(4).trimmed();
    }
    return std::nullopt;
}

// Has to cover every key that accountSettingsFromLayout reads. One missing here would be written
// from the settings and also carried along as unknown.
bool isKnownSettingKey(const QString& key) {
    for (const char* known : {"lanEnabled", "roomTimers", "pagesPlacePatients", "offerReplies", "multipleRooms"})
        if (key.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    return key.startsWith(kChannelSoundPrefix, Qt::CaseInsensitive);
}

AccountSettings accountSettingsFromLayout(const std::optional<Layout>& layout) {
    if (!layout) return AccountSettings::empty();
    ChannelSounds sounds;
    QList<int> timers;
    std::optional<bool> lanEnabled, pagesPlacePatients, offerReplies, multipleRooms;
    bool any = false;
    forEachSettingItem(layout, [&](const LayoutItem& item) {
        // Keys and values are matched in lower case, so hand-typed "LANEnabled" or "True" is still
        // understood.
        const QString lower = item.tag().toLower();
        const auto key = tagField(lower, QStringLiteral("key"));
        if (!key) return;
        const auto value = tagField(lower, QStringLiteral("value"));
        if (key->startsWith(kChannelSoundPrefix.toLower())) {
            // The channel id comes from the original tag, because ids are compared letter for
            // letter and the lowered copy has lost their case.
            const QString channel = rawTagField(item.tag()).value_or(QString()).mid(kChannelSoundPrefix.size());
            const auto sound = positiveInt(value);
            if (!channel.isEmpty() && sound) {
                sounds.insert(channel, *sound);
                any = true;
            }
        } else if (*key == QStringLiteral("roomtimers")) {
            // A later timers item replaces the earlier list and does not extend it. Pieces that
            // are not positive numbers are dropped: "300,0,600" leaves 300 and 600.
            timers.clear();
            for (const QString& piece : value.value_or(QString()).split(u','))
                if (auto t = positiveInt(piece)) timers.append(*t);
            any = true;
        } else if (*key == QStringLiteral("pagesplacepatients")) {
            // Off unless the value is exactly "true"; an item without a value also reads as off,
            // which is not the same as unset.
            pagesPlacePatients = value == QStringLiteral("true");
            any = true;
        } else if (*key == QStringLiteral("multiplerooms")) {
            multipleRooms = value == QStringLiteral("true");
            any = true;
        } else if (*key == QStringLiteral("offerreplies")) {
            // The opposite default: on unless the value is exactly "false", so an item without a
            // value reads as on. The same holds for lanEnabled below.
            offerReplies = value != QStringLiteral("false");
            any = true;
        } else if (*key == QStringLiteral("lanenabled")) {
            lanEnabled = value != QStringLiteral("false");
            any = true;
        }
    });
    // Marked items that yielded nothing readable count as no settings.
    if (!any) return AccountSettings::empty();
    return AccountSettings(lanEnabled, std::move(sounds), std::move(timers), pagesPlacePatients, offerReplies,
                           multipleRooms);
}

QList<LayoutItem> accountSettingsToItems(const AccountSettings& s) {
    QList<LayoutItem> items;
    const auto add = [&](const char* label, const QString& key, const QString& value) {
        // The position is the current item count, so skipped settings leave no gap in the
        // numbering.
        items.append(settingItem(QString::fromLatin1(label), items.size(), key, value));
    };
    if (s.lanEnabled()) add("Local network delivery", QStringLiteral("lanEnabled"), boolText(*s.lanEnabled()));
    for (const auto& [channel, sound] : s.channelSounds()) {
        // Reading would refuse a sound that is not positive, so it is not written.
        if (channel.trimmed().isEmpty() || sound <= 0) continue;
        QString id = channel;
        // A semicolon ends a tag field and would cut the id short when read back.
        id.remove(u';');
        add("Channel sound", kChannelSoundPrefix + id, QString::number(sound));
    }
    if (!s.roomTimers().isEmpty()) {
        QStringList parts;
        for (int t : s.roomTimers()) parts << QString::number(t);
        add("Room timers", QStringLiteral("roomTimers"), parts.join(u','));
    }
    if (s.pagesPlacePatients())
        add("Signals place patients", QStringLiteral("pagesPlacePatients"), boolText(*s.pagesPlacePatients()));
    if (s.offerReplies()) add("Offer reply buttons", QStringLiteral("offerReplies"), boolText(*s.offerReplies()));
    if (s.multipleRooms())
        add("More than one room in a signal", QStringLiteral("multipleRooms"), boolText(*s.multipleRooms()));
    return items;
}

QList<LayoutItem> unknownSettingItems(const std::optional<Layout>& layout) {
    QList<LayoutItem> unknown;
    forEachSettingItem(layout, [&](const LayoutItem& item) {
        const QString key = rawTagField(item.tag()).value_or(QString());
        if (!key.isEmpty() && !isKnownSettingKey(key)) unknown.append(item);
    });
    return unknown;
}

LayoutItemSet accountSettingsItemSet(const AccountSettings& settings, const QList<LayoutItem>& carried) {
    QList<LayoutItem> items = accountSettingsToItems(settings);
    for (const auto& c : carried) {
        // A setting without a key cannot be told apart from others; it is not carried.
        if (rawTagField(c.tag()).value_or(QString()).isEmpty()) continue;
        // The size before the append is the next free position: after three known items the first
        // carried one gets 3.
        items.append(c.copyWith(std::nullopt, items.size()));
    }
    return LayoutItemSet(QStringLiteral("Settings"), items.size(), QStringLiteral("white"), QStringLiteral("black"),
                         QStringLiteral("accountsettings;"), items);
}

}  // namespace corvane::models
