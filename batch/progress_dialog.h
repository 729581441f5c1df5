// SPDX-License-Identifier: GPL-3.0-or-later
// The "Progress" dialog of a batch run or merge: which file, the overall and per-file
// bars, source and destination, Cancel with its delayed clean-up, and "DONE !"; at the
// end of a run with something to say, its summary below them.
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QIcon;
class QLabel;
class QPixmap;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace batch {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    // No close box: the run ends through Cancel or "DONE !" only.
    ProgressDialog(const QPixmap& picture, const QIcon& cancelIcon, const QIcon& doneIcon, QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // A run starts: "Cancel", "DONE !" disabled, the file bar at 0, "delete new files on
    // cancel" checked, "Merging files" and the summary hidden; the dialog is shown centred
    // over `owner`. The other bar and the labels keep what they showed last.
    void showForRun(QWidget* owner);
    // "Processing: n of count" and the overall bar at the share of files begun.
    void showProcessing(int n, int count);
    // "Processing: n of count" alone.
    void showCount(int n, int count);
    // The source being processed now, under "Original file:".
    void showFile(const QString& path);
    // The file being written now, under "Destination file:".
    void showDestination(const QString& path);
    // The bars of the whole run and of the current file; values outside 0 to 100 show
    // as the nearest end.
    void setOverallProgress(int percent);
    void setFileProgress(int percent);
    // "Merging files" shown.
    void showMerging();
    // The merge's estimate: file `index` (from 0) of `count` under `name`, into `output`.
    void showMergeEstimate(int index, int count, const QString& name, const QString& output);
    // The run has ended: "DONE !" enabled and focused.
    void enableDone();
    bool deleteOnCancel() const;
    // The run's summary below its controls, the dialog grown to hold it: `counts` and one
    // line per failure, skipped file and note, which the user can select and copy; "Open
    // output folder", and "Render the failed again" enabled when `canRenderFailed`.
    void showSummary(const QString& counts, const QStringList& lines, bool canRenderFailed);
    bool summaryShown() const;

    QLabel* picture = nullptr;
    QLabel* mergingLabel = nullptr;
    QLabel* processingLabel = nullptr;
    QProgressBar* overallBar = nullptr;
    QLabel* sourceCaption = nullptr;
    QLabel* sourceLabel = nullptr;
    QProgressBar* fileBar = nullptr;
    QLabel* destinationCaption = nullptr;
    QLabel* destinationLabel = nullptr;
    QPushButton* cancelButton = nullptr;
    QCheckBox* deleteOnCancelCheck = nullptr;
    QPushButton* doneButton = nullptr;
    QTimer* cleanUpTimer = nullptr;
    QWidget* summaryPanel = nullptr;
    QLabel* summaryCounts = nullptr;
    QPlainTextEdit* summaryList = nullptr;
    QPushButton* openFolderButton = nullptr;
    QPushButton* renderFailedButton = nullptr;

signals:
    // Cancel was clicked: the run must stop now.
    void cancelRequested();
    // 300 ms after the first Cancel since the timer last fired: time for the clean-up.
    void cleanUpDue();
    // "DONE !" closed the dialog.
    void doneClicked();
    // The summary's buttons.
    void openOutputFolderRequested();
    void renderFailedRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace batch
