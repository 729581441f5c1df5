// The progress dialog shown while a batch run or a merge works: which file, overall and
// per-file bars, source and destination, Cancel and "DONE !".
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace shell {

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // The source being processed now, under "Original file:".
    void showFile(const QString& path);
    // The file being written now, under "Destination file:".
    void showDestination(const QString& path);
    // The bars of the whole run and of the current file; values outside 0 to 100 show
    // as the nearest end.
    void setOverallProgress(int percent);
    void setFileProgress(int percent);

private:
    QLabel* mergingLabel = nullptr;
    QLabel* processingLabel = nullptr;
    QProgressBar* overallBar = nullptr;
    QLabel* sourceLabel = nullptr;
    QProgressBar* fileBar = nullptr;
    QLabel* destinationLabel = nullptr;
    QPushButton* cancelButton = nullptr;
    QCheckBox* deleteOnCancelCheck = nullptr;
    QPushButton* doneButton = nullptr;
    QTimer* cleanupTimer = nullptr;
};

}  // namespace shell
