// SPDX-License-Identifier: GPL-3.0-or-later
// How paths reach the watermark file and output directory boxes ("Choose", "Browse",
// drops of files and folders, picks from the recent lists) and the two clickable labels
// that open a path's folder in the file browser.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QComboBox;
class QPushButton;
class QWidget;

namespace shell {

class ClickableLabel;
class Dialogs;
class RecentPaths;

class PathBoxes : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QString programFolder;  // ends with "/"
        RecentPaths& recent;
        Dialogs& dialogs;
        ClickableLabel* watermarkLabel;
        QComboBox* watermarkBox;
        QPushButton* chooseButton;
        ClickableLabel* outputDirLabel;
        QComboBox* outputDirBox;
        QPushButton* browseButton;
    };

    PathBoxes(Parts parts, QWidget* parent);

    // The widget that takes the keyboard focus when a box's list closes; none at first.
    void setFocusAfterPick(QWidget* widget) { focusAfterPick_ = widget; }

    // "Choose": the first of the chosen files, when it is an audio file.
    void chooseWatermark();
    // "Browse": the chosen folder.
    void browseOutputDir();
    // The first of the dropped paths, when it is an audio file / an existing folder.
    void dropOnWatermarkBox(const QStringList& paths);
    void dropOnOutputDirBox(const QStringList& paths);
    // Open the folder of the watermark file / the output directory in the file browser.
    void openWatermarkFolder();
    void openOutputDir();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPath(QComboBox* box, const QString& path);
    void openFolder(const QString& folder);

    Parts parts_;
    QWidget* parent_;
    QHash<QObject*, QComboBox*> watchedBox_;  // each box, its editor: the box
    QSet<QObject*> popups_;                   // the boxes' drop-down lists
    QPointer<QWidget> focusAfterPick_;        // gone before the popups when the window closes
};

}  // namespace shell
