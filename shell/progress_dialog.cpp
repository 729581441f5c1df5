// Lays out the progress dialog and shows what the run reports.
#include "shell/progress_dialog.h"

#include "shell/component_names.h"
#include "shell/icons.h"
#include "shell/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace shell {

namespace {

// Builds a fixed pixel layout once, in the constructor; after that the four setters only change
// two label texts and two bar values. The helpers label and bar create a widget under the given
// parent, pass it with its role through named and place it in the parent's coordinates. The
// visible widgets are children of the inner frame, itself a child of the dialog, so Qt deletes
// them with the dialog and the member pointers own nothing.
QLabel* label(QWidget* parent, ProgressControl role, const QString& text, int x, int y) {
    auto* label = named(new QLabel(text, parent), role);
    label->setGeometry(x, y, 529, 16);
    return label;
}

// Only y varies, because both bars share the left edge and width of the text rows. The range
// matches the limits the progress setters clamp to. With the percentage text hidden, the
// accessible name is what tells the two bars apart for a screen reader.
QProgressBar* bar(QWidget* parent, ProgressControl role, int y, const QString& accessibleName) {
    auto* bar = named(new QProgressBar(parent), role);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setGeometry(8, y, 529, 25);
    bar->setTextVisible(false);
    bar->setEnabled(false);  // display only
    bar->setAccessibleName(accessibleName);
    // The bars keep their own colours whatever the theme says.
    keepOwnColors(bar,
                  QStringLiteral("QProgressBar { border: 1px solid rgb(90, 90, 90); background: rgb(230, 230, 230); }"
                                 " QProgressBar::chunk { background: rgb(6, 176, 37); }"));
    return bar;
}

}  // namespace

// CustomizeWindowHint drops the default title bar controls and WindowTitleHint brings back the
// title alone, so no close button is asked for.
ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(objectNameOf(progressDialogName));
    setWindowTitle(QStringLiteral("Progress"));
    setFont(windowFont());
    setFixedSize(572, 259);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    // The frame leaves 3 pixels on each side of the window: 3 + 566 + 3 = 572 and 3 + 253 + 3 =
    // 259. Positions of its children count from the frame's corner, not the window's.
    frame->setGeometry(3, 3, 566, 253);

    auto* picture = named(new QLabel(frame), ProgressControl::picture);
    picture->setPixmap(programPicture(32));
    picture->setGeometry(8, 8, 32, 32);
    mergingLabel = named(new QLabel(QStringLiteral("Merging files"), frame), ProgressControl::mergingLabel);
    QFont big = mergingLabel->font();
    // The size is in pixels, like the fixed geometry, so a higher font resolution does not push
    // the text out of its 19 pixel row.
    big.setPixelSize(16);
    big.setBold(true);
    mergingLabel->setFont(big);
    keepOwnColors(mergingLabel, QStringLiteral("QLabel { color: rgb(192, 192, 192); }"));
    mergingLabel->setGeometry(230, 28, 130, 19);

    processingLabel = label(frame, ProgressControl::processingLabel, QStringLiteral("Processing:"), 8, 47);
    overallBar = bar(frame, ProgressControl::overallBar, 63, QStringLiteral("Overall progress"));
    // The pointers of the two captions are dropped because their text stays the same; the frame
    // still owns them.
    label(frame, ProgressControl::sourceCaption, QStringLiteral("Original file:"), 8, 98);
    sourceLabel = label(frame, ProgressControl::sourceLabel, QStringLiteral("file"), 8, 117);
    fileBar = bar(frame, ProgressControl::fileBar, 135, QStringLiteral("Current file progress"));
    label(frame, ProgressControl::destinationCaption, QStringLiteral("Destination file:"), 8, 166);
    destinationLabel = label(frame, ProgressControl::destinationLabel, QStringLiteral("file"), 8, 185);

    cancelButton = named(new QPushButton(imageListIcon(ImageIndex::cancel), QStringLiteral("Cancel"), frame),
                         ProgressControl::cancelButton);
    cancelButton->setGeometry(8, 216, 78, 29);
    deleteOnCancelCheck = named(new QCheckBox(QStringLiteral("delete new files on cancel"), frame),
                                ProgressControl::deleteOnCancelCheck);
    deleteOnCancelCheck->setChecked(true);
    // The bottom row is tight: Cancel ends at 8 + 78 = 86, this box runs from 91 to 241 and the
    // next button starts at 245, so a wider text means moving its neighbours too.
    deleteOnCancelCheck->setGeometry(91, 222, 150, 17);
    doneButton = named(new QPushButton(imageListIcon(ImageIndex::check), QStringLiteral("DONE !"), frame),
                       ProgressControl::doneButton);
    doneButton->setGeometry(245, 216, 75, 29);

    cleanupTimer = named(new QTimer(this), ProgressControl::cleanupTimer);
    cleanupTimer->setInterval(300);
    cleanupTimer->setSingleShot(true);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::showFile(const QString& path) { sourceLabel->setText(path); }

void ProgressDialog::showDestination(const QString& path) { destinationLabel->setText(path); }

// QProgressBar ignores a value outside its range, so without the clamp 130 would leave the bar
// where it was instead of showing it full.
void ProgressDialog::setOverallProgress(int percent) { overallBar->setValue(std::clamp(percent, 0, 100)); }

void ProgressDialog::setFileProgress(int percent) { fileBar->setValue(std::clamp(percent, 0, 100)); }

}  // namespace shell
