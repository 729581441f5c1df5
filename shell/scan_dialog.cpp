// Lays out the folder-scan dialog.
#include "shell/scan_dialog.h"

#include "shell/component_names.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace shell {

namespace {
// Builds the folder-scan dialog at fixed pixel positions, all of it in the constructor. Each
// widget is a direct child of the dialog, which deletes it; the members keep pointers to just the
// two changing labels and the button.
QLabel* label(QWidget* parent, ScanControl role, const QString& text, int x, int y) {
    auto* label = named(new QLabel(text, parent), role);
    label->setGeometry(x, y, 408, 16);
    return label;
}
}  // namespace

ScanDialog::ScanDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(objectNameOf(scanDialogName));
    setWindowTitle(QStringLiteral("Adding files"));
    setFont(windowFont());
    // Text rows start at 6 and are 408 wide, so they end at 414 and leave the same 6 pixels on the
    // right.
    setFixedSize(420, 190);

    auto* picture = named(new QLabel(this), ScanControl::picture);
    picture->setPixmap(programPicture(32));
    picture->setGeometry(6, 2, 32, 32);
    label(this, ScanControl::folderCaption, QStringLiteral("Searching for files in folder:"), 6, 38);
    // The text is a placeholder that holds the row until a folder is shown.
    folderLabel = label(this, ScanControl::folderLabel, QStringLiteral("dir"), 6, 57);
    label(this, ScanControl::fileCaption, QStringLiteral("Adding file:"), 6, 76);
    fileLabel = label(this, ScanControl::fileLabel, QStringLiteral("file"), 6, 100);
    auto* separator = named(new QFrame(this), ScanControl::separator);
    separator->setFrameShape(QFrame::HLine);
    separator->setGeometry(6, 136, 402, 3);
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), ScanControl::cancelButton);
    cancelButton->setGeometry(6, 161, 68, 25);
}

ScanDialog::~ScanDialog() = default;

}  // namespace shell
