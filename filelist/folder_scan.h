// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of dropped folders: armed by a drop, it starts one tick later, walks the
// folders on a worker thread and feeds the files it finds to the list, while the
// window is disabled and the "Adding files" dialog shows progress and offers Cancel.
#pragma once

#include <QObject>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class QTimer;

namespace filelist {

class FileList;
class ScanDialog;

class FolderScan : public QObject {
    Q_OBJECT
public:
    // `window` is disabled while a scan runs; `dialog`, a window without a parent
    // (a child would be disabled too), is shown centred over it.
    FolderScan(FileList& list, ScanDialog& dialog, QWidget& window, QObject* parent = nullptr);
    // Stops a running walk and waits for its thread.
    ~FolderScan() override;

    // Sets the folders of the next scan and, when there are any, arms its start.
    void schedule(const std::vector<std::string>& folders);
    // Stops the walk: no file found after this is listed. The window takes input again
    // and the dialog closes; files already handed to the list are still listed.
    void cancel();
    // True from the start of a scan until its last file is listed.
    bool isRunning() const { return running_; }
    // The one-tick timer that starts an armed scan.
    QTimer* startTimer() const { return startTimer_; }

    // What the worker hands over, in the order it found it.
    struct Found {
        std::string folder;  // ends with "/"
        std::string name;    // empty for the report of a folder
        long long createdMs = 0;
    };

signals:
    // The scan has ended, walked to its end or cancelled, and everything it found is listed.
    void finished();

private:
    void start();
    void take(const std::vector<Found>& found);
    void walkEnded();
    void finishWhenListed();
    void joinWorker();

    FileList& list_;
    ScanDialog& dialog_;
    QWidget& window_;
    QTimer* startTimer_ = nullptr;
    std::vector<std::string> folders_;
    std::thread worker_;
    std::atomic<bool> abort_ = false;
    bool running_ = false;
    bool walking_ = false;
    bool restartWhenDone_ = false;
};

}  // namespace filelist
