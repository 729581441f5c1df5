// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's message boxes and file dialogs behind the Dialogs interface.
#include "shell/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace shell {

// Carries out each request with a static Qt call that blocks in its own event loop until the user
// answers, and hands back the result as Qt gives it. The exceptions are note, which shows its box
// and returns at once, and openFolder, which passes the path to the desktop. No state is kept
// between calls. The destructor is defined here so that the interface has one home for its virtual
// table.
Dialogs::~Dialogs() = default;

namespace {
// Read at each call, so a display name set later is still picked up. Qt falls back to the
// application name when none is set.
QString title() { return QApplication::applicationDisplayName(); }
}  // namespace

void QtDialogs::message(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, title(), text, QMessageBox::Ok);
}

void QtDialogs::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, title(), text, QMessageBox::Ok);
}

void QtDialogs::note(QWidget* parent, const QString& text) {
    // Created on the heap because the box outlives this call.
    auto* box = new QMessageBox(QMessageBox::Information, title(), text, QMessageBox::Ok, parent);
    // Closing frees the box. If the parent is destroyed first, it deletes the box as its child.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show, since a change of modality has no effect on a window already visible.
    box->setModal(false);
    box->show();
}

Dialogs::Answer QtDialogs::question(QWidget* parent, const QString& text) {
    const auto button = QMessageBox::question(parent, title(), text, QMessageBox::Yes | QMessageBox::No);
    // Anything but Yes counts as no, so closing the box never confirms. The ok and cancel answers
    // are not used here.
    return button == QMessageBox::Yes ? Answer::yes : Answer::no;
}

QStringList QtDialogs::openFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QString QtDialogs::folder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

// fromLocalFile keeps characters such as '#' or '%' as part of the path instead of reading them as
// URL syntax.
void QtDialogs::openFolder(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

}  // namespace shell
