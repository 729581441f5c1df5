// SPDX-License-Identifier: GPL-3.0-or-later
// Every modal interaction of the program (message boxes, file, save and folder
// dialogs), and the file manager it opens, go through Dialogs, so tests can answer them
// in advance and launch nothing.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace shell {

class Dialogs {
public:
    enum class Answer { ok, cancel, yes, no };

    virtual ~Dialogs();

    // A plain message box with one OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // An error box with one OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // A message box with one OK button that does not wait for it: the window stays usable.
    virtual void note(QWidget* parent, const QString& text) = 0;
    // A yes/no question; no when the box is closed without an answer.
    virtual Answer question(QWidget* parent, const QString& text) = 0;
    // Files chosen in an open dialog; empty when the user cancels.
    virtual QStringList openFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
        = 0;
    // One file chosen in an open dialog; empty when the user cancels.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    // The path chosen in a save dialog; empty when the user cancels.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    // A folder chosen in a folder picker; empty when the user cancels.
    virtual QString folder(QWidget* parent, const QString& title, const QString& start) = 0;
    // `path` shown in the desktop's file manager, without waiting for it.
    virtual void openFolder(const QString& path) = 0;
};

// The real boxes and dialogs of the desktop.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    void note(QWidget* parent, const QString& text) override;
    Answer question(QWidget* parent, const QString& text) override;
    QStringList openFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString folder(QWidget* parent, const QString& title, const QString& start) override;
    void openFolder(const QString& path) override;
};

}  // namespace shell
