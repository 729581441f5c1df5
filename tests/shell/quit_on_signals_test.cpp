// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C, kill and a closed terminal end the window as the user's close does.
#include "support/shell_fixture.h"

#include "shell/quit_on_signals.h"

#include <QTest>

#include <csignal>

using testing_support::ShellFixture;

class QuitOnSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void eachSignalClosesTheWindowLikeTheUser();
};

namespace {

using Handler = void (*)(int);

Handler handlerOf(int signal) {
    struct sigaction current { };
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

}  // namespace

void QuitOnSignalsTest::eachSignalClosesTheWindowLikeTheUser() {
    const Handler before[] = {handlerOf(SIGINT), handlerOf(SIGTERM), handlerOf(SIGHUP)};
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ShellFixture f;
        shell::QuitOnSignals quitOnSignals(f.mainWindow());
        f.mainWindow().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow()));
        ::raise(signal);
        QTRY_VERIFY(!f.mainWindow().isVisible());
        QCOMPARE(f.audio.stops, 1);  // the close handler's shut-down ran
    }
    // Gone with the window: the handlers that were there before are back.
    QVERIFY(handlerOf(SIGINT) == before[0] && handlerOf(SIGTERM) == before[1] && handlerOf(SIGHUP) == before[2]);
}

QTEST_MAIN(QuitOnSignalsTest)
#include "quit_on_signals_test.moc"
