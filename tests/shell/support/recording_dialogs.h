// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs for tests: records every box shown and answers dialogs from queued answers.
#pragma once

#include "shell/dialogs.h"

#include <QList>
#include <QQueue>

namespace testing_support {

class RecordingDialogs final : public shell::Dialogs {
public:
    enum class Kind { message, error, note, question, openFiles, openFile, saveFile, folder, openedFolder };
    struct Shown {
        Kind kind;
        QString text;    // the box's text, or the dialog's title
        QString folder;  // the folder a file or folder dialog starts in
    };

    // The answer of the next question box (no when none is queued).
    void setNextAnswer(Answer answer) { answers_.enqueue(answer); }
    // The files of the next open-files dialog (cancelled when none are queued).
    void setNextFileNames(const QStringList& names) { fileNames_.enqueue(names); }
    // The path of the next open, save or folder dialog (cancelled when none is queued).
    void setNextFileName(const QString& name) { fileNames_.enqueue({name}); }

    const QList<Shown>& shown() const { return shown_; }
    // The texts of every box of one kind, in order.
    QStringList texts(Kind kind) const;
    void clear() { shown_.clear(); }

    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    void note(QWidget* parent, const QString& text) override;
    Answer question(QWidget* parent, const QString& text) override;
    QStringList openFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString folder(QWidget* parent, const QString& title, const QString& start) override;
    // Recorded with the folder as its text; nothing is launched.
    void openFolder(const QString& path) override;

private:
    QString nextName();

    QList<Shown> shown_;
    QQueue<Answer> answers_;
    QQueue<QStringList> fileNames_;
};

}  // namespace testing_support
