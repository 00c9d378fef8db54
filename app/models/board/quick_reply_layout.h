#pragma once

// The quick replies inside their settings layout ("Corvane Quick Replies"): one
// set "Replies" tagged "quickreplies;", one item per label tagged "quickreply;"
// with the label's fixed meaning ("going=1;"/"going=0;") or read mark ("read=1;").

#include "models/board/quick_reply_set.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/layout/packs.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace corvane::models {

inline const QString kQuickRepliesLayoutName = QStringLiteral("Corvane Quick Replies");
// Found in a set tag, lower-cased, it marks the account's own (customised) list.
inline const QString kQuickRepliesSetMarker = QStringLiteral("quickreplies");

// At most this many labels are read back.
inline constexpr qsizetype kMaxQuickReplies = 50;

// The labels of the quick-reply items, in order, equal ones each as often as written, at most 50.
QStringList quickRepliesFromLayout(const Layout* layout);
// The "going" meaning of each labelled item; the first item of a label decides.
QMap<QString, bool> quickReplyGoingOverridesFromLayout(const Layout* layout);
// The labels marked "read=1".
QSet<QString> quickReplyReadFromLayout(const Layout* layout);
// One item per label in order; an overridden label never carries the read mark.
QList<LayoutItem> quickRepliesToItems(const QStringList& labels, const QMap<QString, bool>& goingOverrides = {},
                                      const QSet<QString>& read = {});

// The one set the page service writes: "Replies", white on black, "quickreplies;".
LayoutItemSet quickRepliesItemSet(const QStringList& labels, const QMap<QString, bool>& goingOverrides = {},
                                  const QSet<QString>& read = {});
// The set a layout holds: customised (with the layout's id) only when one of its
// sets is tagged as the quick-replies set. No layout gives the empty set.
QuickReplySet quickReplySetFromLayout(const Layout* layout);

// The built-in replies of the pack's family.
QStringList defaultQuickRepliesFor(ThemePack pack);

}  // namespace corvane::models
