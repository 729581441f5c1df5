// SPDX-License-Identifier: GPL-3.0-or-later
// The list's rows and the one road every file takes into them: type test, duplicate
// test, measuring off this thread, then a row appended in the order the files came.
#include "filelist/file_list.h"

#include "engine/file_types.h"
#include "filelist/file_probe.h"
#include "filelist/probe_queue.h"
#include "filelist/row_texts.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace filelist {

namespace {

// Takes files into the tree and keeps the totals under it. Drops and dialog paths become NewFile
// entries and pass through one addFiles, which filters them, claims their paths in listed_ and
// queues them in probes_; the queue's signal then brings them to appendRows. Each row carries its
// path, length and date as item data, which the queries, totals and removal read back. A path in
// listed_ stands for a row or a file still queued, so rows, queue and listed_ are emptied
// together. Changes only start countTimer_, which later refreshes the count line.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The extension of `path`'s name in lower case with its dot, or "" when it has none.
std::string typeOf(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot does not start an extension: ".flac" gives "", while "a.tar.GZ" gives ".gz".
    if (dot == std::string::npos || dot == 0) return {};
    return QString::fromUtf8(name.substr(dot)).toLower().toStdString();
}

// The bytes of a local file URL's path; empty for other URLs.
std::string localPath(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    if (!url.host().isEmpty()) return QFile::encodeName(url.toLocalFile()).toStdString();
    // Decoding straight to bytes keeps a name that is not valid UTF-8: "%E9" becomes the single
    // byte E9, which a trip through QString would lose.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace

FileList::FileList(QWidget* parent) : QTreeWidget(parent), probes_(new ProbeQueue(this)) {
    setColumnCount(4);
    setHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Length"), QStringLiteral("Path"), QStringLiteral("Created")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Needed for sectionClicked. The widget's own sorting stays off, so rows keep their order
    // until a click sorts them once.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &FileList::sortOnHeaderClick);
    connect(probes_, &ProbeQueue::probed, this, &FileList::appendRows);
    connect(probes_, &ProbeQueue::drained, this, &FileList::addingFinished);
    buildContextMenu();
    buildCountLine();
}

FileList::~FileList() = default;

void FileList::addFiles(std::vector<NewFile> files) {
    std::erase_if(files, [this](const NewFile& file) {
        if (engine::validFileType(file.path)) return false;
        ++passedOverTypes_[typeOf(file.path)];
        return true;
    });
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const NewFile& file : files)
        paths.push_back(file.path);
    std::vector<NewFile> accepted;
    // The indices fit files as well, since paths was filled from it one to one after the filter.
    // paths holds copies, so the entries can be moved out.
    for (const std::size_t i : listed_.addNew(paths))
        accepted.push_back(std::move(files[i]));
    if (!accepted.empty()) {
        probes_->enqueue(std::move(accepted));
        return;
    }
    updateDropHint();
    // With nothing queued by this call, the signal has to come from here, as FolderScan waits for
    // it. If earlier files are still being measured, it comes when the queue drains.
    if (!isAdding()) emit addingFinished();
}

void FileList::addFiles(const QStringList& paths) {
    std::vector<NewFile> files;
    for (const QString& path : paths)
        files.push_back({QFile::encodeName(path).toStdString(), {}});
    addFiles(std::move(files));
}

void FileList::addDropped(const QList<QUrl>& urls) {
    std::vector<std::string> folders;
    std::vector<NewFile> files;
    for (const QUrl& url : urls) {
        std::string path = localPath(url);
        if (path.empty()) continue;
        // entryStatus follows links, so a link to a folder counts as a folder. A missing entry
        // goes on as a file and meets the type test.
        if (entryStatus(path).kind == EntryStatus::Kind::folder)
            folders.push_back(std::move(path));
        else
            files.push_back({std::move(path), {}});
    }
    // The scan is armed first, so whoever waits for the end of adding sees it coming;
    // it starts a tick later, and its files follow these.
    if (!folders.empty()) emit foldersDropped(folders);
    addFiles(std::move(files));
}

bool FileList::isAdding() const { return probes_->busy(); }

std::map<std::string, int> FileList::takePassedOverTypes() { return std::exchange(passedOverTypes_, {}); }

void FileList::appendRows(const std::vector<ProbedFile>& files) {
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(files.size()));
    for (const ProbedFile& probed : files) {
        const std::string& path = probed.file.path;
        auto* row = new QTreeWidgetItem;
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled
                      | Qt::ItemNeverHasChildren);
        row->setCheckState(fileColumn, Qt::Unchecked);
        row->setText(fileColumn, QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1))));
        // The shown text may not turn back into the same bytes, so the path is also kept raw, for
        // fullPath and for listed_.
        row->setData(fileColumn, pathRole, QByteArray::fromStdString(path));
        row->setText(lengthColumn, lengthText(probed.lengthMs));
        row->setData(lengthColumn, lengthRole, probed.lengthMs);
        row->setText(pathColumn, QFile::decodeName(QByteArray::fromStdString(folderOf(path))));
        row->setText(createdColumn, probed.file.created.isValid() ? dateText(probed.file.created) : QString());
        row->setData(createdColumn, dateRole, probed.file.created);
        rows.push_back(row);
    }
    addTopLevelItems(rows);
    updateDropHint();
    if (!rows.isEmpty()) emit rowsAdded(rows.back()->text(fileColumn));
}

int FileList::firstSelectedRow() const {
    int first = -1;
    // The selection holds an index per column in no set order, so column 0 stands for the row and
    // the lowest row is kept.
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (index.column() == 0 && (first < 0 || index.row() < first)) first = index.row();
    return first;
}

std::string FileList::fullPath(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(fileColumn, pathRole).toByteArray().toStdString() : std::string();
}

std::vector<std::string> FileList::checkedPaths() const {
    std::vector<std::string> paths;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->checkState(fileColumn) == Qt::Checked) paths.push_back(fullPath(row));
    }
    return paths;
}

std::vector<double> FileList::checkedLengths() const {
    std::vector<double> lengths;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        // Same test and order as in checkedPaths, so entry i here belongs to path i there; 61000
        // ms becomes 61.0.
        if (item->checkState(fileColumn) == Qt::Checked)
            lengths.push_back(item->data(lengthColumn, lengthRole).toInt() / 1000.0);
    }
    return lengths;
}

void FileList::clearRows() {
    // The queue is emptied too, or a file still being measured could turn up as a row whose path
    // listed_ has forgotten.
    probes_->discard();
    clear();
    listed_.clear();
    updateDropHint();
}

void FileList::removeSelected() {
    int next = -1;
    for (QTreeWidgetItem* row : selectedItems()) {
        const int at = indexOfTopLevelItem(row);
        // Indices shift as rows vanish, but nothing is removed above the topmost selected row, so
        // the minimum holds: with rows 2 and 4 selected, 4 may be read as 3, yet next is 2.
        if (next < 0 || at < next) next = at;
        // Must come before the delete, which takes the path with it.
        listed_.remove(row->data(fileColumn, pathRole).toByteArray().toStdString());
        delete row;
    }
    if (next < 0) return;
    // The row after the topmost removed stretch has moved up to next. If the last of 5 rows went,
    // next is 4 and row 3 is taken; in an emptied list the index is -1 and gives no item.
    if (QTreeWidgetItem* after = topLevelItem(std::min(next, topLevelItemCount() - 1)))
        setCurrentItem(after, fileColumn, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    updateDropHint();
    emit rowsRemoved();
}

void FileList::updateDropHint() {
    if (dropHint_) dropHint_->setVisible(topLevelItemCount() == 0);
    countTimer_->start();
}

QString FileList::countText() const {
    const int files = topLevelItemCount();
    int checked = 0;
    long long ms = 0;
    for (int row = 0; row < files; ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        if (item->checkState(fileColumn) == Qt::Checked) ++checked;
        ms += item->data(lengthColumn, lengthRole).toLongLong();
    }
    return (files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files))
        + QStringLiteral(", %1 checked, %2 in all").arg(checked).arg(totalLengthText(ms));
}

// The line sits in a margin of its own under the rows, so it never covers one.
void FileList::buildCountLine() {
    countLine_ = new QLabel(this);
    countLine_->setObjectName(QStringLiteral("listCountLine"));
    countLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    countLine_->setContentsMargins(6, 0, 6, 0);
    countLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    countLine_->hide();
    countTimer_ = new QTimer(this);
    countTimer_->setSingleShot(true);
    countTimer_->setInterval(0);
    connect(countTimer_, &QTimer::timeout, this, &FileList::updateCountLine);
    // This covers check marks; additions and removals start the timer through updateDropHint.
    // Starting a running timer only restarts it, so many changes in one go end in one recount.
    connect(this, &QTreeWidget::itemChanged, countTimer_, qOverload<>(&QTimer::start));
}

int FileList::countLineHeight() const { return countLine_->isVisible() ? fontMetrics().height() + 6 : 0; }

void FileList::placeCountLine() {
    const int frame = frameWidth();
    const int height = countLineHeight();
    // Reserves the bottom margin before the line is put into it. With a frame of 1, a line height
    // of 23 and a widget 300 high, the line starts at 276.
    updateGeometries();
    countLine_->setGeometry(frame, this->height() - frame - height, width() - 2 * frame, height);
}

// The tree view keeps its header in the top margin and sets the margins anew each time;
// the count line's bottom margin is added after it.
void FileList::updateGeometries() {
    QTreeWidget::updateGeometries();
    QMargins margins = viewportMargins();
    // Setting margins can resize the viewport, which leads back here through resizeEvent and
    // placeCountLine; this test ends the round.
    if (margins.bottom() == countLineHeight()) return;
    margins.setBottom(countLineHeight());
    setViewportMargins(margins);
}

void FileList::updateCountLine() {
    const bool rows = topLevelItemCount() > 0;
    if (rows) countLine_->setText(countText());
    if (rows != countLine_->isVisible()) {
        // countLineHeight depends on visibility, so the line is shown or hidden before it is
        // placed.
        countLine_->setVisible(rows);
        placeCountLine();
    }
}

void FileList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    placeCountLine();
}

}  // namespace filelist
