// SPDX-License-Identifier: GPL-3.0-or-later
// The list of source files: one row per file with its name, length, folder and date
// and a check mark. Files come in from the open dialog, from drops of files and folders
// and from the folder scan; no file is listed twice. Rows can be sorted by a header
// click, reordered by dragging, checked by the commands, and cleared.
#pragma once

#include "filelist/listed_paths.h"
#include "filelist/new_file.h"

#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QUrl;

namespace filelist {

class ProbeQueue;

class FileList : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { fileColumn, lengthColumn, pathColumn, createdColumn };

    explicit FileList(QWidget* parent = nullptr);
    ~FileList() override;

    // Adds the files of the accepted types that are not listed yet, in order, each with
    // its length measured off this thread; rows appear when measured. Files that cannot
    // be opened are listed with length 0.
    void addFiles(std::vector<NewFile> files);
    // The same for paths as the open dialog gives them.
    void addFiles(const QStringList& paths);
    // A drop from another program: files are added, folders are announced by
    // foldersDropped for the scan; URLs that are not local files are ignored.
    void addDropped(const QList<QUrl>& urls);
    // True while added files are still being measured.
    bool isAdding() const;
    // How many files of each type (".flac", or "" for a name without one) addFiles has
    // passed over since the last call, because the program does not read that type; the
    // tally starts again.
    std::map<std::string, int> takePassedOverTypes();

    // The selected row nearest the top, or -1 when none is: the one the preview plays.
    int firstSelectedRow() const;
    // The full path of `row` as the file system spells it.
    std::string fullPath(int row) const;
    // The full paths of the checked rows, in list order.
    std::vector<std::string> checkedPaths() const;
    // Their lengths in seconds as measured when listed (0 for a file that could not be
    // opened), in the same order.
    std::vector<double> checkedLengths() const;
    const ListedPaths& listedPaths() const { return listed_; }

    // The check commands, row by row in list order.
    void checkAll();
    void uncheckAll();
    void invertChecked();
    void checkSelected();
    void uncheckSelected();
    // Removes every row and forgets the listed paths, also of files still being measured.
    void clearRows();
    // Removes the selected rows and forgets their paths; the row after them is selected,
    // so Delete pressed again goes on down the list.
    void removeSelected();

    // A header click: the direction flips at every click, whichever the column.
    void sortOnHeaderClick(int column);
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return sortAscending_; }
    // The reorder drop on `row`: the first selected row moves there, before the row
    // that lay there. Nothing happens when `row` is not a row or nothing is selected.
    void moveFirstSelectedTo(int row);

    // The context menu: the five check commands, Remove selected (also the Delete key) and
    // Clear list, which only emits clearRequested so that its owner clears as its button does.
    QMenu* contextMenu() const { return menu_; }
    QAction* checkAllAction = nullptr;
    QAction* uncheckAllAction = nullptr;
    QAction* invertCheckedAction = nullptr;
    QAction* checkSelectedAction = nullptr;
    QAction* uncheckSelectedAction = nullptr;
    QAction* removeSelectedAction = nullptr;
    QAction* clearAction = nullptr;

    // The hint shown over the empty list; shown exactly when the list is empty after
    // each addition and clear.
    void setDropHint(QWidget* hint) { dropHint_ = hint; }
    QWidget* dropHint() const { return dropHint_; }
    void updateDropHint();

    // The line under the rows once there are any: "12 files, 10 checked, 41:07 in all",
    // kept up to date a moment after each change (one count for a thousand changes).
    QLabel* countLine() const { return countLine_; }
    QString countText() const;

signals:
    // Folders dropped on the list, in drop order, for the folder scan.
    void foldersDropped(const std::vector<std::string>& folders);
    // Rows were appended; `lastName` is the File text of the last one.
    void rowsAdded(const QString& lastName);
    // Every added file is listed; nothing is being measured.
    void addingFinished();
    void clearRequested();
    // Rows were removed by removeSelected.
    void rowsRemoved();
    // Enter on the list: the selected row is to be played.
    void playRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    // The full path's own bytes, for names that are not valid UTF-8.
    static constexpr int pathRole = Qt::UserRole;
    // The Created column's date as a value, for sorting by day.
    static constexpr int dateRole = Qt::UserRole + 1;
    // The Length column's milliseconds, for the count line and the run's progress.
    static constexpr int lengthRole = Qt::UserRole + 2;

    void appendRows(const std::vector<ProbedFile>& files);
    void buildContextMenu();
    void setCheckStates(const std::function<Qt::CheckState(const QTreeWidgetItem&)>& state);
    void buildCountLine();
    int countLineHeight() const;
    void placeCountLine();
    void updateCountLine();

    ListedPaths listed_;
    ProbeQueue* probes_ = nullptr;
    QMenu* menu_ = nullptr;
    std::map<std::string, int> passedOverTypes_;
    QWidget* dropHint_ = nullptr;
    QLabel* countLine_ = nullptr;
    QTimer* countTimer_ = nullptr;
    int sortColumn_ = 0;
    bool sortAscending_ = false;
};

}  // namespace filelist
