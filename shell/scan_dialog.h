// The folder-scan dialog ("Adding files"): the folder being searched, the file added
// last, and Cancel.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace shell {

class ScanDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScanDialog(QWidget* parent = nullptr);
    ~ScanDialog() override;

private:
    QLabel* folderLabel = nullptr;
    QLabel* fileLabel = nullptr;
    QPushButton* cancelButton = nullptr;
};

}  // namespace shell
