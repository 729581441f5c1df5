// The file list in the main window: where it sits, its drop hint, the command bar's
// list buttons, "Add files", Clear list and the folder scan a drop starts. The list's
// own behaviour lives in filelist/.
#include "shell/main_window.h"

#include "shell/component_names.h"
#include "shell/dialogs.h"
#include "shell/look/theme.h"

#include "filelist/file_list.h"
#include "filelist/folder_scan.h"
#include "filelist/preview_player.h"
#include "filelist/scan_dialog.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace shell {

namespace {

// Grid lines between the cells of the file list.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class draws the cell first, so the lines end up on top of its background and any
    // selection colour. A cell draws just its bottom and right edges; its left and upper
    // neighbours supply the other two, so no line is drawn twice.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // The view paints its cells with one shared painter, so the pen set here would carry over
        // into later drawing without the save and restore around it.
        painter->save();
        painter->setPen(QColor(47, 59, 70));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

}  // namespace

// Needs the command bar to exist, because the connections at the end use its buttons, and must
// itself run before setScanDialog and connectPreview, which both dereference fileList.
void MainWindow::buildFileList() {
    fileList = named(new filelist::FileList(this), MainControl::fileList);
    // The top is where the preview bar ends: 309 + 27 = 336.
    fileList->setGeometry(0, 336, 960, 326);
    fileList->setColumnWidth(filelist::FileList::fileColumn, 200);
    fileList->setColumnWidth(filelist::FileList::pathColumn, 500);
    fileList->setColumnWidth(filelist::FileList::createdColumn, 150);
    // The widths set above add up to 850 of the list's 960 pixels. With stretching left on, the
    // header would widen its last column to fill the rest, whatever width it was given.
    fileList->header()->setStretchLastSection(false);
    // A view does not own its delegate; the list is passed as parent so that the delegate is
    // deleted with it.
    fileList->setItemDelegate(new GridDelegate(fileList));
    fileList->setAccessibleName(QStringLiteral("File list"));
    named(fileList->contextMenu(), MainControl::fileListMenu);

    // The drop hint takes no input: clicks and drops fall through to the list beneath.
    dropHint = named(new QLabel(QStringLiteral("drag and drop files here"), this), MainControl::dropHint);
    // These are window coordinates, as the hint is a child of the window and not of the list.
    // Being created after the list, it is stacked above it.
    dropHint->setGeometry(3, 422, 955, 118);
    dropHint->setAlignment(Qt::AlignCenter);
    dropHint->setEnabled(false);
    dropHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont hint = dropHint->font();
    hint.setPixelSize(16);
    dropHint->setFont(hint);
    keepOwnColors(dropHint, QStringLiteral("QLabel { color: rgb(128, 128, 128); }"));
    fileList->setDropHint(dropHint);

    // The buttons hand the keyboard back to the list; the menu's items need not, as
    // opening the menu gives the list the focus.
    const std::pair<QPushButton*, void (filelist::FileList::*)()> listButtons[] = {
        {checkAllButton, &filelist::FileList::checkAll},
        {uncheckAllButton, &filelist::FileList::uncheckAll},
        {invertCheckedButton, &filelist::FileList::invertChecked},
        {checkSelectedButton, &filelist::FileList::checkSelected},
        {uncheckSelectedButton, &filelist::FileList::uncheckSelected},
    };
    for (const auto& [button, command] : listButtons) {
        // Slots run in the order they were connected, so the command has finished before the focus
        // moves.
        connect(button, &QPushButton::clicked, fileList, command);
        // setFocus has an overload that takes a focus reason; the empty qOverload picks the one
        // without arguments.
        connect(button, &QPushButton::clicked, fileList, qOverload<>(&QWidget::setFocus));
    }
    connect(addFilesButton, &QPushButton::clicked, this, &MainWindow::addFiles);
    connect(clearListButton, &QPushButton::clicked, this, &MainWindow::clearList);
    connect(fileList, &filelist::FileList::clearRequested, this, &MainWindow::clearList);
}

// Call after buildFileList: the scan is given the list by reference. Folders dropped on the list
// reach the scan only through the connection made at the end.
void MainWindow::setScanDialog(filelist::ScanDialog* dialog) {
    dialog->setObjectName(objectNameOf(scanDialogName));
    named(dialog->picture, ScanControl::picture);
    named(dialog->searchingCaption, ScanControl::folderCaption);
    named(dialog->folderLabel, ScanControl::folderLabel);
    named(dialog->addingCaption, ScanControl::fileCaption);
    named(dialog->fileLabel, ScanControl::fileLabel);
    named(dialog->line, ScanControl::separator);
    named(dialog->cancelButton, ScanControl::cancelButton);
    folderScan_ = new filelist::FolderScan(*fileList, *dialog, *this, this);
    named(folderScan_->startTimer(), MainControl::scanTimer);
    connect(fileList, &filelist::FileList::foldersDropped, folderScan_, &filelist::FolderScan::schedule);
}

void MainWindow::listDropped(const QStringList& paths) {
    QList<QUrl> urls;
    // Relative paths are resolved against the working directory: with /music as that directory,
    // a.wav becomes /music/a.wav.
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!urls.isEmpty()) fileList->addDropped(urls);
}

void MainWindow::addFiles() {
    const QStringList files = services_.dialogs.openFiles(
        this, QStringLiteral("Open"), QString(), QStringLiteral("Supported files (*.wav *.aiff *.aif *.ogg *.mp3)"));
    // An empty answer leaves the list untouched.
    if (files.isEmpty()) return;
    fileList->addFiles(files);
}

// Reached from the button and from the list's own clearRequested, so both ways stop the preview
// before the rows go. The player must already have been made by connectPreview.
void MainWindow::clearList() {
    previewPlayer_->stopForClearList();
    fileList->clearRows();
    fileList->setFocus();
}

}  // namespace shell
