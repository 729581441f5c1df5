// Lays out the folder-scan dialog; the scan writes its labels.
#include "shell/scan_dialog.h"

#include "shell/icons.h"
#include "shell/theme.h"
#include "shell/widget_names.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace shell {

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = named(new QLabel(text, parent), name);
    label->setGeometry(x, y, 408, 16);
    return label;
}
}  // namespace

TForm6::TForm6(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Adding files"));
    setFont(windowFont());
    setFixedSize(420, 190);

    Image4 = named(new QLabel(this), "Image4");
    Image4->setPixmap(programPicture(32));
    Image4->setGeometry(6, 2, 32, 32);
    Label1 = label(this, "Label1", QStringLiteral("Searching for files in folder:"), 6, 38);
    Label2 = label(this, "Label2", QStringLiteral("dir"), 6, 57);
    Label3 = label(this, "Label3", QStringLiteral("Adding file:"), 6, 76);
    Label4 = label(this, "Label4", QStringLiteral("file"), 6, 100);
    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setGeometry(6, 136, 402, 3);
    Button7 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button7");
    Button7->setGeometry(6, 161, 68, 25);
}

TForm6::~TForm6() = default;

}  // namespace shell
