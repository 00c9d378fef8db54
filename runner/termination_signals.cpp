/*
 * Carries a signal from its handler to the event loop through a socket pair: the handler writes
 * one byte, and a notifier on the other end reads it and emits the Qt signal. The pair is global
 * because a handler gets no object.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace corvane::runner {
namespace {

// A handler may only write to a descriptor; the event loop reads the other end.
int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gSignalPipe[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // With another instance live or no pair made, _notifier stays null, no handler is installed
    // and the destructor leaves everything alone.
    if (gSignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
    _notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(gSignalPipe[1], &byte, 1);
        emit terminationRequested();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!_notifier) return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    // Marks the pair as free, so a later instance can set up again.
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

}  // namespace corvane::runner
