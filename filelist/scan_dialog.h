// SPDX-License-Identifier: GPL-3.0-or-later
// The small "Adding files" dialog shown while a folder scan runs: the folder being
// searched, the file added last, and Cancel.
#pragma once

#include <QDialog>
#include <QString>

class QFontMetrics;
class QFrame;
class QLabel;
class QPixmap;
class QPushButton;

namespace filelist {

// Shortens a folder path to at most `maxWidth` pixels in `metrics`: leading folders
// give way to "..." one at a time ("/a/b/c/" becomes "/.../b/c/", then "/.../c/",
// then "/.../", then ".../"). A path that fits comes back unchanged.
QString shortenPath(const QString& path, const QFontMetrics& metrics, int maxWidth);

class ScanDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanDialog(const QPixmap& image, QWidget* parent = nullptr);
    ~ScanDialog() override;

    // Shows `folder` (ending with "/"), shortened to the width the dialog has for it.
    void showFolder(const QString& folder);

    QLabel* picture = nullptr;
    QLabel* searchingCaption = nullptr;
    QLabel* folderLabel = nullptr;
    QLabel* addingCaption = nullptr;
    QLabel* fileLabel = nullptr;
    QFrame* line = nullptr;
    QPushButton* cancelButton = nullptr;
};

}  // namespace filelist
