// The folder-scan dialog TForm6 ("Adding files"): the folder being searched, the file
// added last, and Cancel.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace shell {

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    QLabel* Image4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* Button7 = nullptr;
};

}  // namespace shell
