/*
 * Checks how a Presence is written onto a page and read back from one. presenceComposed gives a
 * message, values and tags, pageOf packs them into a signal, and presenceOfSignal rebuilds a
 * Presence from the tag, the tagged value and the page's creation time. The trip is lossy by
 * design of the format: separators are stripped from names, and trail times shrink to whole
 * seconds. Tests of the reader alone go through pageWithTag, which takes a tag written by hand, so
 * they can cover input that the writer does not produce. kPageT0 is the common time base, and
 * expected times are offsets from it.
 */
#include "models/people/presence_page.h"

#include <gtest/gtest.h>

using namespace corvane::models;

namespace {

using Item = notifications::LayoutItem;

// The parse result is dereferenced unchecked while the program's globals are set up, so the
// literal has to stay a readable time.
const Timestamp kPageT0 = *Timestamp::parse(QStringLiteral("2026-03-02T10:00:00Z"));

// The page a sender builds from presenceComposed, created at `created`.
NotifySignalBroadcasted pageOf(const Presence& p, std::optional<Timestamp> created) {
    // Values and tags are parallel lists: entry i of both goes into item i. The loop is bounded by
    // values alone, so tags must have at least as many entries.
    const PresenceComposed c = presenceComposed(p);
    SignalFields f;
    f.message = c.message;
    f.created = created;
    for (int i = 0; i < c.values.size(); ++i)
        f.composedMessage << Item(i, c.values[i], QStringLiteral("none"), c.tags[i]);
    return NotifySignalBroadcasted(std::move(f), QStringLiteral("id"));
}

// Builds a page with one item and no message. The tag is passed through as given, which lets a
// test hand malformed tokens to the reader.
NotifySignalBroadcasted pageWithTag(const QString& value, const QString& tag, std::optional<Timestamp> created) {
    SignalFields f;
    f.created = created;
    f.composedMessage << Item(0, value, QStringLiteral("none"), tag);
    return NotifySignalBroadcasted(std::move(f), QStringLiteral("id"));
}

// An empty room means the patient is waiting. since and movedAt are the same instant here, so
// tests that need them to differ build their own Presence.
Presence pagedPatient(int n, const QString& name, std::optional<QString> room) {
    return Presence({.kind = PresenceKind::patient,
                     .n = n,
                     .name = name,
                     .room = std::move(room),
                     .since = kPageT0,
                     .movedAt = kPageT0});
}

TEST(PresencePage, MessagesAndValues) {
    const Presence withStaff = Presence({.kind = PresenceKind::patient,
                                         .n = 12,
                                         .name = QStringLiteral("Blue coat"),
                                         .room = QStringLiteral("Room 2"),
                                         .since = kPageT0,
                                         .movedAt = kPageT0,
                                         .state = QStringLiteral("withStaff"),
                                         .stateLabel = QStringLiteral("With staff")});
    // A named patient shows as number, name in brackets, room and state label. The state code
    // withStaff appears only in the tag, while the message uses the label.
    const auto c = presenceComposed(withStaff);
    EXPECT_EQ(c.message, QStringLiteral("#12 (Blue coat) \u2192 Room 2 \u00B7 With staff"));
    EXPECT_EQ(c.values, (QStringList{"#12", "Room 2"}));
    // The whole record travels in the tag of the first value; the second value, the place, carries
    // an empty tag.
    EXPECT_EQ(c.tags[1], QString());
    EXPECT_EQ(c.tags[0],
              QStringLiteral("status;presence;kind=patient;n=12;label=Blue coat;state=withStaff;slabel=With staff;"
                             "room=Room 2;since=2026-03-02T10:00:00.000Z;"));

    // The copy still has room R, yet the message says checked out: gone is looked at before the
    // room.
    EXPECT_EQ(presenceComposed(pagedPatient(12, {}, QStringLiteral("R")).copyWith({.gone = true})).message,
              QStringLiteral("#12 checked out"));
    EXPECT_EQ(presenceComposed(pagedPatient(3, {}, std::nullopt)).message, QStringLiteral("#3 waiting"));
    EXPECT_EQ(presenceComposed(pagedPatient(5, {}, QStringLiteral("Room 2"))).message,
              QStringLiteral("#5 \u2192 Room 2"));
    const Presence reception({.kind = PresenceKind::staff,
                              .name = QStringLiteral("Reception"),
                              .room = QStringLiteral("Room 4"),
                              .since = kPageT0,
                              .movedAt = kPageT0});
    EXPECT_EQ(presenceComposed(reception).message, QStringLiteral("Reception \u2192 Room 4"));
    // clearRoom is needed because copyWith keeps a field that is not given, so leaving room out
    // would leave Reception in Room 4.
    EXPECT_EQ(presenceComposed(reception.copyWith({.clearRoom = true})).message,
              QStringLiteral("Reception off the plan"));
    EXPECT_EQ(presenceComposed(reception.copyWith({.gone = true})).values, (QStringList{"Reception", "off the plan"}));

    const auto reset = presenceComposed(Presence::reset(kPageT0));
    EXPECT_EQ(reset.message, QStringLiteral("Numbers reset"));
    // The marker still yields two values, the second one empty, so it fills the same two items as
    // a person does.
    EXPECT_EQ(reset.values, (QStringList{"Numbers reset", QString()}));
    EXPECT_EQ(reset.tags[0], QStringLiteral("status;presence;kind=reset;since=2026-03-02T10:00:00.000Z;gone;"));
}

TEST(PresencePage, TagLeavesOutWhatIsNotSet) {
    const QString plain = presenceTag(pagedPatient(5, {}, std::nullopt));
    EXPECT_FALSE(plain.contains(QStringLiteral("label=")));
    EXPECT_FALSE(plain.contains(QStringLiteral("state=")));
    EXPECT_FALSE(plain.contains(QStringLiteral("room=")));
    // A state with no label still writes state=, and only slabel= is dropped.
    const Presence noLabel = pagedPatient(5, {}, QStringLiteral("R")).copyWith({.state = QStringLiteral("seated")});
    EXPECT_FALSE(presenceTag(noLabel).contains(QStringLiteral("slabel=")));
    // The copy keeps Room 1 in its data, but the writer omits it once gone is set. gone is a bare
    // token without a value and comes last.
    const Presence gone = pagedPatient(5, {}, QStringLiteral("Room 1")).copyWith({.gone = true});
    EXPECT_FALSE(presenceTag(gone).contains(QStringLiteral("room=")));
    EXPECT_TRUE(presenceTag(gone).endsWith(QStringLiteral(";gone;")));
}

TEST(PresencePage, RoundTripKeepsSinceToTheMicrosecond) {
    // The odd microseconds show which times survive in full: since does, while the trail keeps
    // only whole seconds.
    const Timestamp since = Timestamp::fromMicros(kPageT0.micros() + 654'321);
    Presence p({.kind = PresenceKind::patient,
                .n = 12,
                .name = QStringLiteral("Blue; coat"),
                .since = since,
                .movedAt = since,
                .state = QStringLiteral("seated"),
                .stateLabel = QStringLiteral("Waiting")});
    // Moving out of the waiting state adds a stop without a room, from since to six seconds later.
    // The room and mark texts contain | and @, which separate parts inside the trail and marks
    // lists.
    p = p.movedTo(QStringLiteral("Room|1"), since.addSecs(6)).withMark(QStringLiteral("Vi@tals"), since.addSecs(7));
    const Timestamp created = since.addSecs(9);
    const auto back = presenceOfSignal(pageOf(p, created));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key(), QStringLiteral("p12"));
    EXPECT_EQ(back->since(), since);
    // The move happened at six seconds, but the reader reports nine: for a person, movedAt is
    // taken from the page's creation time.
    EXPECT_EQ(back->movedAt(), created);
    // The semicolon ends a token in the tag, so it is removed from the name; "Blue; coat" arrives
    // as "Blue coat".
    EXPECT_EQ(back->name(), QStringLiteral("Blue coat"));
    EXPECT_EQ(back->room(), QStringLiteral("Room|1"));  // sent unchanged in room=
    EXPECT_EQ(back->state(), QStringLiteral("seated"));
    EXPECT_EQ(back->stateLabel(), QStringLiteral("Waiting"));
    ASSERT_EQ(back->trail().size(), 1);
    EXPECT_FALSE(back->trail()[0].room());
    // Integer division drops the fraction: 10:00:00.654321 becomes 10:00:00.
    EXPECT_EQ(back->trail()[0].from(), Timestamp::fromMicros(since.micros() / 1'000'000 * 1'000'000));
    ASSERT_EQ(back->marks().size(), 1);
    EXPECT_EQ(back->marks()[0].label(), QStringLiteral("Vitals"));
}

TEST(PresencePage, StaffNameComesFromTheTaggedValueCleaned) {
    const Presence s({.kind = PresenceKind::staff,
                      .name = QStringLiteral("Dr; Who"),
                      .room = QStringLiteral("Room 1"),
                      .since = kPageT0,
                      .movedAt = kPageT0});
    const auto back = presenceOfSignal(pageOf(s, kPageT0.addSecs(1)));
    ASSERT_TRUE(back);
    // The key is built from the cleaned name, so a staff member whose name holds a semicolon has a
    // different key after the trip: "s:Dr Who" rather than "s:Dr; Who".
    EXPECT_EQ(back->key(), QStringLiteral("s:Dr Who"));
    EXPECT_EQ(back->room(), QStringLiteral("Room 1"));
    EXPECT_FALSE(back->state());
}

TEST(PresencePage, ResetReadsBackAtTheSendersTime) {
    const Timestamp at = kPageT0.addMicros(17);
    // The page is dated 99 seconds after the base, the marker 17 microseconds. The marker's own
    // time must win, because withPresence drops patients moved at or before it, and a later time
    // would drop people who arrived after the reset.
    const auto back = presenceOfSignal(pageOf(Presence::reset(at), kPageT0.addSecs(99)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isReset());
    EXPECT_EQ(back->movedAt(), at);
}

TEST(PresencePage, ReaderRulesOnHandWrittenTags) {
    const auto read = [](const QString& value, const QString& tag) {
        return presenceOfSignal(pageWithTag(value, tag, kPageT0.addSecs(5)));
    };
    // slabel without state is ignored; since that does not parse falls back to the page time.
    auto p = read(QStringLiteral("#4"), QStringLiteral("status;presence;kind=patient;n=4;slabel=X;since=junk;"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->stateLabel(), QString());
    EXPECT_EQ(p->since(), kPageT0.addSecs(5));
    // gone wins over a room token.
    p = read(QStringLiteral("#4"), QStringLiteral("status;presence;kind=patient;n=4;room=Room 1;gone;"));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->room());
    EXPECT_TRUE(p->gone());
    // Unreadable stops and marks are skipped, the rest kept.
    p = read(QStringLiteral("#4"),
             QStringLiteral("status;presence;kind=patient;n=4;trail=@10~16|x@1~2~3|Room 1@16~22|y@9999999999999999~1;"
                            "marks=@5|  @6|ok@7;"));
    ASSERT_TRUE(p);
    // Of four stops, "x@1~2~3" has one time too many and y has a time too large to accept, which
    // leaves "@10~16" and "Room 1@16~22". Of three marks, "@5" has no label text at all and is
    // skipped, while the blank label of "  @6" is kept and trimmed to nothing.
    ASSERT_EQ(p->trail().size(), 2);
    EXPECT_EQ(p->trail()[1].room(), QStringLiteral("Room 1"));
    ASSERT_EQ(p->marks().size(), 2);
    EXPECT_EQ(p->marks()[0].label(), QString());

    // A patient needs a number above zero from the n token; the "#x" value is no substitute. Staff
    // need a name that is not blank, and the kind and the presence token must match as whole
    // words.
    EXPECT_FALSE(read(QStringLiteral("#0"), QStringLiteral("status;presence;kind=patient;n=0;")));
    EXPECT_FALSE(read(QStringLiteral("#x"), QStringLiteral("status;presence;kind=patient;")));
    EXPECT_FALSE(read(QStringLiteral("  "), QStringLiteral("status;presence;kind=staff;")));
    EXPECT_FALSE(read(QStringLiteral("x"), QStringLiteral("status;presence;kind=visitor;n=1;")));
    EXPECT_FALSE(read(QStringLiteral("x"), QStringLiteral("status;presences;kind=patient;n=1;")));

    // Without a creation time the page is read at `now`.
    const auto undated = presenceOfSignal(
        pageWithTag(QStringLiteral("#4"), QStringLiteral("status;presence;kind=patient;n=4;"), std::nullopt),
        kPageT0.addSecs(42));
    // The tag has no since either, so both times end at the passed 42 seconds: since falls back to
    // the page time, and the page time to now.
    ASSERT_TRUE(undated);
    EXPECT_EQ(undated->movedAt(), kPageT0.addSecs(42));
    EXPECT_EQ(undated->since(), kPageT0.addSecs(42));
}

TEST(PresencePage, PresenceTestsOnItemsAndPages) {
    // Tokens are compared trimmed and without regard to case, but not by prefix, so "presences"
    // does not match. A leading status token alone is not enough either, as the last check shows.
    EXPECT_TRUE(isPresenceItem(Item(0, {}, {}, QStringLiteral("status; Presence ;kind=staff;"))));
    EXPECT_FALSE(isPresenceItem(Item(0, {}, {}, QStringLiteral("status;presences;"))));
    EXPECT_TRUE(isPresenceSignal(pageOf(pagedPatient(1, {}, std::nullopt), kPageT0)));
    EXPECT_FALSE(isPresenceSignal(pageWithTag(QStringLiteral("x"), QStringLiteral("status;id=ready;"), kPageT0)));
}

}  // namespace
