// SPDX-License-Identifier: GPL-3.0-or-later
// Dialogs, drops, list close-up and the folder labels of the two path boxes.
#include "shell/settings_panel/path_boxes.h"

#include "engine/file_types.h"
#include "shell/dialogs.h"
#include "shell/settings_panel/recent_paths.h"
#include "shell/widgets/clickable_label.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace shell {

namespace {

// The label is also the context object of both connections, so they end with it and the pointer
// held by the lambda can't be used after the label is gone.
void underlineWhileHovered(ClickableLabel* label) {
    auto underline = [label](bool on) {
        QFont font = label->font();
        font.setUnderline(on);
        label->setFont(font);
    };
    QObject::connect(label, &ClickableLabel::entered, label, [underline] { underline(true); });
    QObject::connect(label, &ClickableLabel::left, label, [underline] { underline(false); });
}

// Files and folders from a file browser come as local URLs, offered to copy or link.
bool isPathDrag(const QDropEvent* event) {
    return event->mimeData()->hasUrls() && (event->possibleActions() & (Qt::CopyAction | Qt::LinkAction));
}

// Never a move: a file browser would delete what it believes was moved here.
void acceptAsCopyOrLink(QDropEvent* event) {
    event->setDropAction(event->proposedAction() == Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
    event->accept();
}

// Keeps the order of the URLs and leaves out those that name no local file, such as a web link.
// The list can therefore be empty although isPathDrag accepted the drag, and both drop handlers
// test for that.
QStringList droppedPaths(const QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    return paths;
}

}  // namespace

// Both boxes must already be editable: lineEdit() is null otherwise, and the filter is put on the
// editor that exists at this moment.
PathBoxes::PathBoxes(Parts parts, QWidget* parent) : QObject(parent), parts_(std::move(parts)), parent_(parent) {
    connect(parts_.chooseButton, &QPushButton::clicked, this, &PathBoxes::chooseWatermark);
    connect(parts_.browseButton, &QPushButton::clicked, this, &PathBoxes::browseOutputDir);
    connect(parts_.watermarkLabel, &ClickableLabel::clicked, this, &PathBoxes::openWatermarkFolder);
    connect(parts_.outputDirLabel, &ClickableLabel::clicked, this, &PathBoxes::openOutputDir);
    underlineWhileHovered(parts_.watermarkLabel);
    underlineWhileHovered(parts_.outputDirLabel);
    for (QComboBox* box : {parts_.watermarkBox, parts_.outputDirBox}) {
        // A drop lands on the box's editor; the editor would paste the URLs as text.
        box->setAcceptDrops(true);
        // The list view sits inside a popup widget, and it is that widget which is hidden when the
        // list closes.
        QObject* popup = box->view()->parentWidget();
        for (QObject* watched : {static_cast<QObject*>(box), static_cast<QObject*>(box->lineEdit()), popup}) {
            watched->installEventFilter(this);
            watchedBox_[watched] = box;
        }
        popups_.insert(popup);
    }
}

// True ends an event here, false leaves it to the widget. A path drag is answered on entering and
// on each move, as the editor would otherwise decide about it. A path drop is consumed even when
// its path turns out unusable, so that its text is never pasted.
bool PathBoxes::eventFilter(QObject* watched, QEvent* event) {
    // Only pointers are compared here: events also arrive while the window is destroyed.
    if (popups_.contains(watched)) {
        // The list hides after a pick and also when it is closed without one. The QPointer is null
        // when no widget was set or when it has been destroyed, and the focus is then not moved
        // from here.
        if (event->type() == QEvent::Hide && focusAfterPick_) focusAfterPick_->setFocus();
        return false;
    }
    QComboBox* box = watchedBox_.value(watched);
    if (!box) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!isPathDrag(drag)) return false;
        acceptAsCopyOrLink(drag);
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!isPathDrag(drop)) return false;
        acceptAsCopyOrLink(drop);
        if (box == parts_.watermarkBox)
            dropOnWatermarkBox(droppedPaths(drop));
        else
            dropOnOutputDirBox(droppedPaths(drop));
        return true;
    }
    default:
        return false;
    }
}

// The text goes in first; recent.add then rebuilds the box's items and puts back the text it finds
// there. A path that names nothing on disk is shown but not remembered.
void PathBoxes::setPath(QComboBox* box, const QString& path) {
    box->setEditText(path);
    parts_.recent.add(path);
}

void PathBoxes::chooseWatermark() {
    const QStringList files = parts_.dialogs.openFiles(
        parent_, QStringLiteral("Choose watermark file"), parts_.programFolder + QStringLiteral("watermarks"),
        QStringLiteral("Supported files (*.wav *.aiff *.aif *.ogg *.mp3)"));
    // The type is tested here as well, since the dialog's filter text alone guarantees nothing
    // about the file that comes back. An empty list leaves the box as it was.
    if (!files.isEmpty() && engine::validFileType(files.first().toStdString()))
        setPath(parts_.watermarkBox, files.first());
}

void PathBoxes::browseOutputDir() {
    const QString folder = parts_.dialogs.folder(parent_, QStringLiteral("Choose output directory"), QString());
    if (!folder.isEmpty()) setPath(parts_.outputDirBox, folder);
}

void PathBoxes::dropOnWatermarkBox(const QStringList& paths) {
    if (!paths.isEmpty() && engine::validFileType(paths.first().toStdString()))
        setPath(parts_.watermarkBox, paths.first());
}

void PathBoxes::dropOnOutputDirBox(const QStringList& paths) {
    if (!paths.isEmpty() && QFileInfo(paths.first()).isDir()) setPath(parts_.outputDirBox, paths.first());
}

// Cuts the path after its last "/": "/music/tags/a.wav" gives "/music/tags/". A bare file name
// gives an empty folder, which openFolder answers with its message.
void PathBoxes::openWatermarkFolder() {
    const QString path = parts_.watermarkBox->currentText();
    if (!path.isEmpty()) openFolder(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void PathBoxes::openOutputDir() {
    const QString path = parts_.outputDirBox->currentText();
    if (!path.isEmpty()) openFolder(path);
}

void PathBoxes::openFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    } else {
        parts_.dialogs.message(parent_,
                               QStringLiteral("Can't open directory ") + folder + QStringLiteral("\nIt doesn't exist"));
    }
}

}  // namespace shell
