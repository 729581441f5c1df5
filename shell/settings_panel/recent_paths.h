// SPDX-License-Identifier: GPL-3.0-or-later
// The recent watermark files and output directories behind the two path boxes: each
// list kept in its file in the program folder and copied into its box's items.
#pragma once

#include "settings/recent_list.h"

#include <QString>

class QComboBox;
class QWidget;

namespace shell {

class Dialogs;

class RecentPaths {
public:
    // The lists live in `programFolder` (ending with "/") as "recentwatermarks.txt" and
    // "recentdirs.txt"; their items go to `watermarkBox` and `outputDirBox`.
    RecentPaths(const QString& programFolder, QComboBox* watermarkBox, QComboBox* outputDirBox, Dialogs& dialogs,
                QWidget* parent);

    // Both boxes become plain boxes, then each list is read from its file (a missing
    // file leaves it empty) and copied into its box.
    void load();

    // An existing file joins the recent watermark files, an existing directory the
    // recent directories; the list's file is rewritten and its box refreshed. Anything
    // else changes nothing. A list file that cannot be written is said once; the list
    // is kept for the rest of the run.
    void add(const QString& path);

    const settings::RecentList& watermarks() const { return watermarks_.list; }
    const settings::RecentList& directories() const { return directories_.list; }

private:
    struct Kept {
        settings::RecentList list;
        QString file;
        QComboBox* box;
    };

    void save(const Kept& kept);
    static void showInBox(const Kept& kept);

    Kept watermarks_;
    Kept directories_;
    Dialogs& dialogs_;
    QWidget* parent_;
    bool unwritableSaid_ = false;
};

// Shows `box` as a plain box without a drop-down button, or gives the button back.
void setPlainBox(QComboBox* box, bool plain);
// True while `box` is shown as a plain box.
bool isPlainBox(const QComboBox* box);

}  // namespace shell
