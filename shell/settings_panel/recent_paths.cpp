// SPDX-License-Identifier: GPL-3.0-or-later
// Loading, adding and saving the recent lists, and the two box styles.
#include "shell/settings_panel/recent_paths.h"

#include "shell/dialogs.h"

#include <QComboBox>
#include <QFileInfo>

namespace shell {

namespace {
std::filesystem::path localPath(const QString& path) { return std::filesystem::path(path.toStdString()); }
}  // namespace

// Only notes files and boxes; nothing is read until load().
RecentPaths::RecentPaths(const QString& programFolder, QComboBox* watermarkBox, QComboBox* outputDirBox,
                         Dialogs& dialogs, QWidget* parent)
    : watermarks_ {{}, programFolder + QStringLiteral("recentwatermarks.txt"), watermarkBox},
      directories_ {{}, programFolder + QStringLiteral("recentdirs.txt"), outputDirBox}, dialogs_(dialogs),
      parent_(parent) { }

// The plain style has to come first, because showInBox gives the drop-down button back once a list
// has more than one entry.
void RecentPaths::load() {
    for (Kept* kept : {&watermarks_, &directories_}) {
        setPlainBox(kept->box, true);
        kept->list.load(localPath(kept->file));
        showInBox(*kept);
    }
}

// What is on disk decides the list, not the name: any existing file joins the watermarks, whatever
// its type. The list is changed in memory before it is saved, so the box shows the new entry even
// when the save fails.
void RecentPaths::add(const QString& path) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    Kept* kept = info.isFile() ? &watermarks_ : info.isDir() ? &directories_ : nullptr;
    if (!kept) return;
    kept->list.add(path.toStdString());
    save(*kept);
    showInBox(*kept);
}

// Writing is tried on each call; only the message is limited to one. The flag serves both lists,
// so after a failure with the watermarks a failure with the directories stays silent. It is set
// before the dialog opens, so a save failing meanwhile adds no second message.
void RecentPaths::save(const Kept& kept) {
    if (kept.list.save(localPath(kept.file)) || unwritableSaid_) return;
    unwritableSaid_ = true;
    dialogs_.error(parent_,
                   QStringLiteral("cannot save %1: it cannot be written. Recent paths are kept until "
                                  "Sonoglyph closes.")
                       .arg(kept.file));
}

void RecentPaths::showInBox(const Kept& kept) {
    // Clearing the items would clear the typed path as well; the text stays as it was.
    const QString text = kept.box->currentText();
    // Adding the first item to an empty box selects it and puts its text in the editor, so the
    // kept text can go back only after the loop.
    kept.box->clear();
    for (const std::string& entry : kept.list.entries())
        kept.box->addItem(QString::fromStdString(entry));
    kept.box->setEditText(text);
    if (kept.box->count() > 1) setPlainBox(kept.box, false);
}

// The property records the state for isPlainBox. An empty style sheet returns the box to its usual
// look.
void setPlainBox(QComboBox* box, bool plain) {
    box->setProperty("plainBox", plain);
    // A fully styled box, so the style draws no button where the drop-down would be.
    box->setStyleSheet(plain ? QStringLiteral("QComboBox { border: 1px solid palette(light); border-radius: 2px;"
                                              " background: palette(base); padding: 1px 3px; }"
                                              " QComboBox:focus { border-color: palette(highlight); }"
                                              " QComboBox::drop-down { width: 0px; border: none; }"
                                              " QComboBox::down-arrow { image: none; width: 0px; }")
                             : QString());
}

bool isPlainBox(const QComboBox* box) { return box->property("plainBox").toBool(); }

}  // namespace shell
