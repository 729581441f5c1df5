// SPDX-License-Identifier: GPL-3.0-or-later
// Records boxes and hands out queued dialog answers.
#include "recording_dialogs.h"

namespace testing_support {

QStringList RecordingDialogs::texts(Kind kind) const {
    QStringList result;
    for (const Shown& shown : shown_)
        if (shown.kind == kind) result << shown.text;
    return result;
}

// Takes one whole queue entry and returns its first name, so an entry of two files gives the first
// and drops the second. It shares the queue with openFiles, so a test must queue names in the
// order the program opens its dialogs.
QString RecordingDialogs::nextName() {
    if (fileNames_.isEmpty()) return {};
    const QStringList names = fileNames_.dequeue();
    return names.value(0);
}

void RecordingDialogs::message(QWidget*, const QString& text) { shown_.append({Kind::message, text, {}}); }

void RecordingDialogs::error(QWidget*, const QString& text) { shown_.append({Kind::error, text, {}}); }

void RecordingDialogs::note(QWidget*, const QString& text) { shown_.append({Kind::note, text, {}}); }

// Answers come from a queue of their own, so questions and file dialogs may be mixed freely. With
// nothing queued the answer is no, and the test does not block.
shell::Dialogs::Answer RecordingDialogs::question(QWidget*, const QString& text) {
    shown_.append({Kind::question, text, {}});
    return answers_.isEmpty() ? Answer::no : answers_.dequeue();
}

// Hands over a complete queue entry, unlike nextName. The filter is not recorded.
QStringList RecordingDialogs::openFiles(QWidget*, const QString& title, const QString& folder, const QString&) {
    shown_.append({Kind::openFiles, title, folder});
    return fileNames_.isEmpty() ? QStringList() : fileNames_.dequeue();
}

QString RecordingDialogs::openFile(QWidget*, const QString& title, const QString& folder, const QString&) {
    shown_.append({Kind::openFile, title, folder});
    return nextName();
}

QString RecordingDialogs::saveFile(QWidget*, const QString& title, const QString& folder, const QString&) {
    shown_.append({Kind::saveFile, title, folder});
    return nextName();
}

QString RecordingDialogs::folder(QWidget*, const QString& title, const QString& start) {
    shown_.append({Kind::folder, title, start});
    return nextName();
}

// Takes nothing from the queues, and stores the path as text too, so that texts() can return it.
void RecordingDialogs::openFolder(const QString& path) { shown_.append({Kind::openedFolder, path, path}); }

}  // namespace testing_support
