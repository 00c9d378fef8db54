#pragma once

// Every kind of business the setup offers, each written once: its declared name, its
// label, its sound family, its starter set and, for some, the sample office built on
// that starter. The starters, the sample offices and every list of kinds read it.

#include "models/layout/demo_seed.h"
#include "models/layout/packs.h"
#include "models/layout/starter_set.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

// What a sample office adds to its kind's starter: named people and more rooms (its
// who and where), its emergency buttons and channel, its floor plan's two rows and
// the settings of each kind of demonstration screen. The rest is the starter's.
struct SampleOffice {
    // Its place among the sample offices, which the setup lists in this order.
    int place = 0;
    QStringList who;
    QStringList where;
    QStringList emergencyButtons;
    QString channelName;
    QStringList planTopRow;
    QStringList planBottomRow;
    QMap<DemoScreenRole, DemoDeviceSettings> devices;
};

struct Industry {
    StarterKind kind;
    // The declared name ("dentalOffice"), also the kind's identifier toward the assistant.
    QString name;
    // "Dental office".
    QString label;
    SoundPack family;
    StarterSet starter;
    std::optional<SampleOffice> sample;
};

// Every kind of business, in the kinds' declaration order.
const QList<Industry>& industries();
const Industry& industryOf(StarterKind kind);

}  // namespace corvane::models
