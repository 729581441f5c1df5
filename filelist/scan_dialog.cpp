// SPDX-License-Identifier: GPL-3.0-or-later
// Lays out the folder-scan dialog; FolderScan fills its labels.
#include "filelist/scan_dialog.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace filelist {

namespace {

// Builds a dialog of fixed size with its children at set pixel positions, and shows folder paths
// cut to fit their label. showFolder passes the path to shortenPath, which calls
// withoutFirstFolder again and again while the text is too wide. The 400 pixels allowed stay a
// little below the label's own 408.
constexpr int folderWidth = 400;

// "/a/b/c/" without its first folder, which "..." stands for: "/.../b/c/".
QString withoutFirstFolder(QString dir) {
    const bool root = dir.startsWith(QLatin1Char('/'));
    if (root) dir.remove(0, 1);
    // Takes off the mark an earlier call left, so that a real folder goes next: "/.../b/c/"
    // becomes "/.../c/".
    if (dir.startsWith(QStringLiteral(".../"))) dir.remove(0, 4);
    const auto slash = dir.indexOf(QLatin1Char('/'));
    // For ".../" no slash is left and the result is empty, which ends the loop in shortenPath.
    dir = slash < 0 ? QString() : QStringLiteral(".../") + dir.mid(slash + 1);
    return root ? QLatin1Char('/') + dir : dir;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, 408, 16);
    return label;
}

}  // namespace

// Cuts only the folder part; the text after the last slash stays whole.
QString shortenPath(const QString& path, const QFontMetrics& metrics, int maxWidth) {
    const auto lastSlash = path.lastIndexOf(QLatin1Char('/'));
    QString dir = path.left(lastSlash + 1);
    const QString name = path.mid(lastSlash + 1);
    while (!dir.isEmpty() && metrics.horizontalAdvance(dir + name) > maxWidth)
        dir = dir == QStringLiteral("/.../") ? QStringLiteral(".../") : withoutFirstFolder(dir);
    return dir + name;
}

ScanDialog::ScanDialog(const QPixmap& image, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Adding files"));
    setFixedSize(420, 190);

    picture = new QLabel(this);
    picture->setPixmap(image);
    picture->setGeometry(6, 2, 32, 32);
    searchingCaption = label(this, QStringLiteral("Searching for files in folder:"), 6, 38);
    folderLabel = label(this, QStringLiteral("dir"), 6, 57);
    addingCaption = label(this, QStringLiteral("Adding file:"), 6, 76);
    fileLabel = label(this, QStringLiteral("file"), 6, 100);
    line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(6, 136, 402, 3);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(6, 161, 68, 25);
}

ScanDialog::~ScanDialog() = default;

void ScanDialog::showFolder(const QString& folder) {
    // Measured in the label's own font, as that is what draws the text.
    folderLabel->setText(shortenPath(folder, folderLabel->fontMetrics(), folderWidth));
}

}  // namespace filelist
