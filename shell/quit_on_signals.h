// SPDX-License-Identifier: GPL-3.0-or-later
// Ends the window on SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, a closed terminal or
// session) the way the user's close does, so its close handler runs as usual and stops
// a run going first.
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;
class QWidget;

namespace shell {

class QuitOnSignals : public QObject {
public:
    // Installs the handlers; from then on each of those signals closes `window` from
    // the event loop. One instance at a time.
    explicit QuitOnSignals(QWidget& window);
    // Puts back the handlers that were there before.
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    void closeWindow();

    QWidget& window_;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] {};  // SIGINT, SIGTERM, SIGHUP
};

}  // namespace shell
