#pragma once

// What an office day is made of: how many computers and pages, the seed of
// its random choices, and the faults on its schedule, read from the command line.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::officeday {

enum class FaultKind {
    hubOutage,       // the hub stopped, then restarted
    backendRestart,  // the backend stopped and started again from its state file
    lanCut,          // one computer cut from the local network while the hub runs
    bothCut,         // one computer cut from the hub and the local network
    sessionRestart,  // one computer's session closed and started again from its stores
    burst,           // many pages within one second
};

struct Fault {
    FaultKind kind = FaultKind::hubOutage;
    // Where in the day it starts, as a share of the pages (0 to 100).
    int atPercent = 0;
    // How long it lasts, as a share of the pages; for a burst, its number of pages.
    int length = 0;
};

// What a run must find for its verdict to be a pass: nothing wrong, or the fault it was made to show.
enum class Expect { clean, duplicates, losses };

struct DayPlan {
    int computers = 10;
    int pages = 5000;
    quint32 seed = 20261215;
    // Pages a second outside bursts.
    int rate = 40;
    QList<Fault> faults;
    // Test seams: the coordinator lets repeats through; the local network loses
    // every frame while the hub is down.
    bool duplicateCheckOff = false;
    bool lanDropsWhileHubDown = false;
    // From the middle of each absence until its catch-up is checked, the backend takes page
    // posts at once but holds their answers, so senders do not know them as posted.
    bool lateAnswers = false;
    Expect expect = Expect::clean;
};

// The schedule with every fault once.
QList<Fault> defaultFaults();
QString faultName(FaultKind kind);
// "hub-outage@10:8,backend-restart@25,…,burst@80:100"; "none" for a quiet day.
std::optional<QList<Fault>> parseFaults(const QString& text, QString* error);
// The plan from the program's arguments; the error and usage when they do not read.
std::optional<DayPlan> parsePlan(const QStringList& arguments, QString* error);
QString usage();

}  // namespace corvane::officeday
