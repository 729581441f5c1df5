// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the file-list tests: audio files on disk, drops as another program makes
// them, and waiting until added files are listed.
#pragma once

#include "filelist/file_list.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace testing_support {

// A file of `bytes` bytes that is not audio (or an empty one).
inline void writeJunk(const std::filesystem::path& path, std::size_t bytes = 100) {
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

inline QUrl urlOf(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

// Drops `urls` on the list as a file manager does: a copy-or-link drop of URLs.
inline void dropUrls(filelist::FileList& list, const QList<QUrl>& urls, QPoint at = {10, 10}) {
    QMimeData mime;
    mime.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &drop);
}

// Waits until every added file is listed; false after 20 s.
inline bool settled(const filelist::FileList& list) {
    return QTest::qWaitFor([&] { return !list.isAdding(); }, 20000);
}

// The texts of one column, top to bottom.
inline QStringList column(const filelist::FileList& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}

}  // namespace testing_support
