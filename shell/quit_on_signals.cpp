// SPDX-License-Identifier: GPL-3.0-or-later
// A self-pipe: the handler only writes a byte, the event loop reads it and closes.
#include "shell/quit_on_signals.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace shell {

namespace {

// Turns termination signals into an ordinary window close: the constructor opens the pipe and
// installs onSignal, and closeWindow runs later from the event loop, where Qt calls are allowed.
// The order of this array is also the order of previous_.
constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};
int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int signal) {
    // The handler can interrupt code that is about to check errno, and write may change it.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitOnSignals::QuitOnSignals(QWidget& window) : window_(window) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::closeWindow);
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(handledSignals[i], &action, &previous_[i]);
}

QuitOnSignals::~QuitOnSignals() {
    if (!notifier_) return;
    // Handlers go back first, so that no signal writes to a closed pipe.
    for (int i = 0; i < 3; ++i)
        ::sigaction(handledSignals[i], &previous_[i], nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void QuitOnSignals::closeWindow() {
    char bytes[16];
    // Empties the non-blocking pipe, so several waiting signals give one close.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) { }
    window_.close();
}

}  // namespace shell
