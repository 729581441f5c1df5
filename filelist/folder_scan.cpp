// SPDX-License-Identifier: GPL-3.0-or-later
// The worker reports in batches through queued calls, so the window stays responsive
// (a playing preview keeps playing) and the order of reports is kept.
#include "filelist/folder_scan.h"

#include "filelist/file_list.h"
#include "filelist/folder_walker.h"
#include "filelist/scan_dialog.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <chrono>

namespace filelist {

namespace {

// A batch goes to the window when it is this large or this old, whichever comes first.
constexpr std::size_t batchSize = 256;
constexpr auto batchAge = std::chrono::milliseconds(40);

QString displayed(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

FolderScan::FolderScan(FileList& list, ScanDialog& dialog, QWidget& window, QObject* parent)
    : QObject(parent), list_(list), dialog_(dialog), window_(window), startTimer_(new QTimer(this)) {
    startTimer_->setInterval(2);
    startTimer_->setSingleShot(true);
    connect(startTimer_, &QTimer::timeout, this, &FolderScan::start);
    connect(dialog_.cancelButton, &QPushButton::clicked, this, &FolderScan::cancel);
    connect(&list_, &FileList::rowsAdded, this, [this](const QString& lastName) {
        if (running_) dialog_.fileLabel->setText(lastName);
    });
    connect(&list_, &FileList::addingFinished, this, &FolderScan::finishWhenListed);
}

FolderScan::~FolderScan() {
    abort_ = true;
    joinWorker();
}

void FolderScan::schedule(const std::vector<std::string>& folders) {
    folders_ = folders;
    if (!folders_.empty()) startTimer_->start();
}

void FolderScan::start() {
    if (running_) {
        // A cancelled scan is still winding down; this one follows it.
        restartWhenDone_ = true;
        return;
    }
    joinWorker();
    running_ = walking_ = true;
    abort_ = false;
    window_.setEnabled(false);
    // The dialog is a window of its own, kept above the main window: as the main
    // window's child it would be disabled with it.
    dialog_.winId();
    if (QWindow* handle = dialog_.windowHandle()) handle->setTransientParent(window_.window()->windowHandle());
    dialog_.move(window_.frameGeometry().center() - dialog_.rect().center());
    dialog_.show();
    if (QWidget* hint = list_.dropHint()) hint->hide();
    dialog_.folderLabel->clear();

    worker_ = std::thread([this, folders = folders_] {
        std::vector<Found> batch;
        auto batchStart = std::chrono::steady_clock::now();
        const auto send = [&] {
            QMetaObject::invokeMethod(
                this, [this, found = std::move(batch)] { take(found); }, Qt::QueuedConnection);
            batch.clear();
            batchStart = std::chrono::steady_clock::now();
        };
        const auto add = [&](Found found) {
            batch.push_back(std::move(found));
            if (batch.size() >= batchSize || std::chrono::steady_clock::now() - batchStart >= batchAge) send();
        };
        const WalkEvents events {
            [&](const std::string& folder) {
                add({folder, {}, 0});
            },
            [&](const std::string& folder, const std::string& name, long long createdMs) {
                add({folder, name, createdMs});
            },
        };
        walkFolders(folders, abort_, events);
        if (!batch.empty()) send();
        QMetaObject::invokeMethod(this, &FolderScan::walkEnded, Qt::QueuedConnection);
    });
}

void FolderScan::take(const std::vector<Found>& found) {
    if (abort_) return;  // found after Cancel
    std::vector<NewFile> files;
    for (const Found& entry : found) {
        if (entry.name.empty())
            dialog_.showFolder(displayed(entry.folder));
        else
            files.push_back({entry.folder + entry.name, QDateTime::fromMSecsSinceEpoch(entry.createdMs)});
    }
    if (!files.empty()) list_.addFiles(std::move(files));
}

void FolderScan::cancel() {
    abort_ = true;
    window_.setEnabled(true);
    dialog_.hide();
}

void FolderScan::walkEnded() {
    walking_ = false;
    joinWorker();
    finishWhenListed();
}

void FolderScan::finishWhenListed() {
    if (!running_ || walking_ || list_.isAdding()) return;
    running_ = false;
    list_.updateDropHint();
    window_.setEnabled(true);
    dialog_.hide();
    emit finished();
    if (restartWhenDone_) {
        restartWhenDone_ = false;
        start();
    }
}

void FolderScan::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace filelist
