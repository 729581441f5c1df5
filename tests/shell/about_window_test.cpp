// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: opened modally from the label and the picture, centred over the
// main window at every opening, closed by any typed key, and its link.
#include "support/shell_fixture.h"

#include "shell/about_window.h"
#include "shell/widgets/clickable_label.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using shell::MainControl;
using testing_support::ShellFixture;

namespace {

// Runs `check` on the modal window once it is up, then closes it if still open.
void whileModal(const std::function<void(QWidget*)>& check) {
    // Must be called before the action that opens the window: that action blocks until the window
    // closes, and the window's own event loop runs this timer meanwhile. `check` is captured by
    // copy because whileModal returns before the timer fires.
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        // A failed QVERIFY leaves only this lambda, not the test function, so callers set a flag
        // of their own to prove that the check ran.
        QVERIFY(modal);
        check(modal);
        // Without this the opening call would not return and the test would hang.
        if (modal->isVisible()) modal->close();
    });
}

// Centred within the width of a window frame, which is unknown before the first show.
QPoint centre(const QWidget& widget) { return widget.frameGeometry().center(); }

}  // namespace

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Found by its name through setUrlHandler, so it has to stay a slot that takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the one it is named after.
class AboutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensModallyCentredFromLabelAndPicture();
    void opensFromTheKeyboard_data();
    void opensFromTheKeyboard();
    void typedKeysCloseIt_data();
    void typedKeysCloseIt();
    void linkOpensProductPageAndUnderlinesOnHover();
};

void AboutWindowTest::opensModallyCentredFromLabelAndPicture() {
    ShellFixture f;
    f.mainWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.mainWindow()));
    shell::AboutWindow& about = f.program().aboutWindow();
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.findChild<QLabel*>(shell::objectNameOf(shell::AboutControl::versionLabel))->text(),
             QStringLiteral("Sonoglyph v1.1"));

    bool opened = false;
    whileModal([&](QWidget* modal) {
        opened = modal == &about && about.isModal();
        QVERIFY(qAbs(centre(about).x() - centre(f.mainWindow()).x()) <= 3);
        QVERIFY(qAbs(centre(about).y() - centre(f.mainWindow()).y()) <= 3);
        // Without this move the second opening could pass by simply keeping the old place.
        about.move(5, 5);  // moved away by the user
    });
    // Returns after the modal window has closed, so the flag and the visibility can be checked at
    // once.
    QTest::mouseClick(f.find<QLabel>(MainControl::aboutLabel), Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(!about.isVisible());

    // The picture in the command bar opens the same window, centred again.
    opened = false;
    whileModal([&](QWidget* modal) {
        opened = modal == &about;
        QVERIFY(qAbs(centre(about).x() - centre(f.mainWindow()).x()) <= 3);
        QVERIFY(qAbs(centre(about).y() - centre(f.mainWindow()).y()) <= 3);
    });
    QTest::mouseClick(f.find<QLabel>(MainControl::aboutPicture), Qt::LeftButton);
    QVERIFY(opened);
}

void AboutWindowTest::opensFromTheKeyboard_data() {
    // Controls and keys travel through the table as int and are cast back in the test.
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("key");
    QTest::newRow("About label, Enter") << int(MainControl::aboutLabel) << int(Qt::Key_Return);
    QTest::newRow("About label, Space") << int(MainControl::aboutLabel) << int(Qt::Key_Space);
    QTest::newRow("picture, Enter") << int(MainControl::aboutPicture) << int(Qt::Key_Enter);
    QTest::newRow("picture, Space") << int(MainControl::aboutPicture) << int(Qt::Key_Space);
    QTest::newRow("F1 in the file list") << int(MainControl::fileList) << int(Qt::Key_F1);
    QTest::newRow("F1 in the suffix box") << int(MainControl::suffixBox) << int(Qt::Key_F1);
}

void AboutWindowTest::opensFromTheKeyboard() {
    QFETCH(int, control);
    QFETCH(int, key);
    ShellFixture f;
    f.mainWindow().show();
    // Keyboard focus needs an active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&f.mainWindow()));
    QWidget* focused = f.find<QWidget>(static_cast<MainControl>(control));
    focused->setFocus();
    QVERIFY(focused->hasFocus());
    bool opened = false;
    whileModal([&](QWidget* modal) { opened = modal == &f.program().aboutWindow(); });
    QTest::keyClick(focused, static_cast<Qt::Key>(key));
    QVERIFY(opened);
}

void AboutWindowTest::typedKeysCloseIt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("closes");
    // The text is what the key event will carry. Shift types nothing, and its row expects the
    // window to stay open.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b") << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("\r") << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << QStringLiteral(" ") << true;
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << true;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << QString() << false;
}

void AboutWindowTest::typedKeysCloseIt() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, closes);
    ShellFixture f;
    shell::AboutWindow& about = f.program().aboutWindow();
    bool stillOpen = false;
    whileModal([&](QWidget*) {
        // Keys reach the window before the focused OK button.
        QWidget* target = about.focusWidget() ? about.focusWidget() : &about;
        // Built by hand so that the event carries exactly the text of the row. sendEvent delivers
        // it before returning, so the effect can be read on the next line.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        // Has to be read inside the callback: whileModal closes a window that is still open, so
        // afterwards it would be hidden in both cases.
        stillOpen = about.isVisible();
    });
    f.mainWindow().showAbout();
    QCOMPARE(!stillOpen, closes);
}

void AboutWindowTest::linkOpensProductPageAndUnderlinesOnHover() {
    ShellFixture f;
    shell::AboutWindow& about = f.program().aboutWindow();
    auto* link = about.findChild<QLabel*>(shell::objectNameOf(shell::AboutControl::linkLabel));
    UrlRecorder recorder;
    // The handler takes https addresses away from the desktop, so the click starts no browser. It
    // applies to the whole process while the recorder is local, hence the unset right after the
    // click.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QTest::mouseClick(link, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.opened, QList<QUrl> {QUrl(shell::AboutWindow::productAddress())});
    QCOMPARE(link->text(), shell::AboutWindow::productAddress());

    QVERIFY(!link->font().underline());
    // Enter and leave events are sent directly, so the result does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(link, &enter);
    QVERIFY(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QVERIFY(!link->font().underline());
}

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
