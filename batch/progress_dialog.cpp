// SPDX-License-Identifier: GPL-3.0-or-later
// Lays out the progress dialog and shows what the run reports.
#include "batch/progress_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace batch {

namespace {

// Labels share one width, 529, with the bars below; the parent owns what is returned.
QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, 529, 16);
    return label;
}

// The percentage is not drawn on the bar, so the accessible name is what tells a screen reader
// which of the two bars it is on.
QProgressBar* bar(QWidget* parent, int y, const QString& accessibleName) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setGeometry(8, y, 529, 25);
    bar->setTextVisible(false);
    bar->setEnabled(false);  // display only
    bar->setAccessibleName(accessibleName);
    return bar;
}

// The dialog's own size, and its height with the summary below.
constexpr QSize runSize {572, 259};
// Added to the run height when a summary shows: 259 + 200 = 459.
constexpr int summaryHeight = 200;

// n / count as a percentage, halves to even.
int share(int n, int count) { return count > 0 ? static_cast<int>(std::nearbyint(100.0 * n / count)) : 0; }

}  // namespace

// Builds every control once, at fixed positions without layouts; later runs reuse them through
// showForRun(). The widgets are children of the frame, the summary panel or the dialog, and Qt
// deletes them with it.
ProgressDialog::ProgressDialog(const QPixmap& picturePixmap, const QIcon& cancelIcon, const QIcon& doneIcon,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(runSize);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setGeometry(3, 3, 566, 253);

    picture = new QLabel(frame);
    picture->setPixmap(picturePixmap);
    picture->setGeometry(8, 8, 32, 32);
    mergingLabel = new QLabel(QStringLiteral("Merging files"), frame);
    QFont big = mergingLabel->font();
    big.setPixelSize(16);
    big.setBold(true);
    mergingLabel->setFont(big);
    mergingLabel->setGeometry(230, 28, 130, 19);

    processingLabel = label(frame, QStringLiteral("Processing:"), 8, 47);
    overallBar = bar(frame, 63, QStringLiteral("Overall progress"));
    sourceCaption = label(frame, QStringLiteral("Original file:"), 8, 98);
    sourceLabel = label(frame, QStringLiteral("file"), 8, 117);
    fileBar = bar(frame, 135, QStringLiteral("Current file progress"));
    destinationCaption = label(frame, QStringLiteral("Destination file:"), 8, 166);
    destinationLabel = label(frame, QStringLiteral("file"), 8, 185);

    cancelButton = new QPushButton(cancelIcon, QStringLiteral("Cancel"), frame);
    cancelButton->setGeometry(8, 216, 78, 29);
    deleteOnCancelCheck = new QCheckBox(QStringLiteral("delete new files on cancel"), frame);
    deleteOnCancelCheck->setChecked(true);
    deleteOnCancelCheck->setGeometry(91, 222, 150, 17);
    doneButton = new QPushButton(doneIcon, QStringLiteral("DONE !"), frame);
    doneButton->setGeometry(245, 216, 75, 29);
    doneButton->setEnabled(false);

    // A child of the dialog, not of the frame, placed at y 259, just past the bottom edge of the
    // run-sized dialog. It comes into view only once showSummary() makes the dialog taller.
    summaryPanel = new QWidget(this);
    summaryPanel->setObjectName(QStringLiteral("SummaryPanel"));
    summaryPanel->setGeometry(3, runSize.height(), 566, summaryHeight - 3);
    summaryCounts = new QLabel(summaryPanel);
    summaryCounts->setObjectName(QStringLiteral("SummaryCounts"));
    summaryCounts->setGeometry(8, 0, 529, 16);
    summaryList = new QPlainTextEdit(summaryPanel);
    summaryList->setObjectName(QStringLiteral("SummaryList"));
    summaryList->setGeometry(8, 20, 529, 134);
    summaryList->setReadOnly(true);
    summaryList->setLineWrapMode(QPlainTextEdit::NoWrap);
    summaryList->setAccessibleName(QStringLiteral("What the run could not do"));
    openFolderButton = new QPushButton(QStringLiteral("Open output folder"), summaryPanel);
    openFolderButton->setObjectName(QStringLiteral("OpenOutputFolderButton"));
    openFolderButton->setGeometry(8, 162, 150, 29);
    renderFailedButton = new QPushButton(QStringLiteral("Render the failed again"), summaryPanel);
    renderFailedButton->setObjectName(QStringLiteral("RenderFailedButton"));
    renderFailedButton->setGeometry(166, 162, 170, 29);
    // Without this the panel would be shown along with the dialog.
    summaryPanel->hide();
    // Both buttons only pass their click on as a signal; the dialog itself opens and renders
    // nothing.
    connect(openFolderButton, &QPushButton::clicked, this, &ProgressDialog::openOutputFolderRequested);
    connect(renderFailedButton, &QPushButton::clicked, this, &ProgressDialog::renderFailedRequested);

    cleanUpTimer = new QTimer(this);
    cleanUpTimer->setInterval(300);
    cleanUpTimer->setSingleShot(true);

    // A second Cancel before the timer fires does not restart it: one clean-up.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        // Sent on each click, while the clean-up is timed from the first: clicks at 0 and 200 ms
        // give two cancelRequested() but one cleanUpDue(), at about 300 ms.
        emit cancelRequested();
        if (!cleanUpTimer->isActive()) cleanUpTimer->start();
    });
    connect(cleanUpTimer, &QTimer::timeout, this, &ProgressDialog::cleanUpDue);
    connect(doneButton, &QPushButton::clicked, this, [this] {
        // Hidden before the signal goes out, so whoever handles it finds the dialog already gone
        // from the screen.
        hide();
        emit doneClicked();
    });
}

ProgressDialog::~ProgressDialog() = default;

// Resets what the last run left behind, since the same dialog serves run after run. `owner` must
// not be null.
void ProgressDialog::showForRun(QWidget* owner) {
    cancelButton->setText(QStringLiteral("Cancel"));
    doneButton->setEnabled(false);
    fileBar->setValue(0);
    QRect placed = frameGeometry();
    placed.moveCenter(owner->frameGeometry().center());
    move(placed.topLeft());
    deleteOnCancelCheck->setChecked(true);
    mergingLabel->hide();
    summaryPanel->hide();
    // Undoes the growth from an earlier showSummary(); a fixed size stays until another is set.
    setFixedSize(runSize);
    show();
    activateWindow();
}

// The share is rounded with halves to even: 1 of 8 is 12.5 and shows 12, 3 of 8 is 37.5 and shows
// 38. A count of 0 gives 0. As `n` counts files begun, the bar is already full when the last file
// starts.
void ProgressDialog::showProcessing(int n, int count) {
    showCount(n, count);
    setOverallProgress(share(n, count));
}

void ProgressDialog::showCount(int n, int count) {
    processingLabel->setText(QStringLiteral("Processing: %1 of %2").arg(n).arg(count));
}

void ProgressDialog::showFile(const QString& path) { sourceLabel->setText(path); }

void ProgressDialog::showDestination(const QString& path) { destinationLabel->setText(path); }

// QProgressBar ignores a value outside its range and would keep the old one, so 104 is first
// brought down to 100.
void ProgressDialog::setOverallProgress(int percent) { overallBar->setValue(std::clamp(percent, 0, 100)); }

void ProgressDialog::setFileProgress(int percent) { fileBar->setValue(std::clamp(percent, 0, 100)); }

void ProgressDialog::showMerging() { mergingLabel->show(); }

// `index` starts at 0, so 1 is added for both bar and text: index 0 of 3 shows 33 and "1 of 3",
// index 2 shows 100. There is no case for an empty merge as in showProcessing(), so `count` must
// be at least 1. The file bar is left alone.
void ProgressDialog::showMergeEstimate(int index, int count, const QString& name, const QString& output) {
    setOverallProgress(static_cast<int>(std::nearbyint(100.0 / count * (index + 1))));
    processingLabel->setText(QStringLiteral("Processing: %1 of %2").arg(index + 1).arg(count));
    sourceLabel->setText(name);
    destinationLabel->setText(output);
}

void ProgressDialog::enableDone() {
    // Enabled first, because a disabled button cannot take the focus.
    doneButton->setEnabled(true);
    if (isVisible()) doneButton->setFocus();
}

// Reads the box as it stands at the time of the call. RenderCommand asks at the Cancel click and
// again at the clean-up, so a change in between counts for the second.
bool ProgressDialog::deleteOnCancel() const { return deleteOnCancelCheck->isChecked(); }

// Replaces the text of any earlier summary. The panel stays up until the next showForRun().
void ProgressDialog::showSummary(const QString& counts, const QStringList& lines, bool canRenderFailed) {
    summaryCounts->setText(counts);
    summaryList->setPlainText(lines.join(QLatin1Char('\n')));
    renderFailedButton->setEnabled(canRenderFailed);
    // The height is fixed, so it has to be set anew to make room for the panel; the width stays
    // the same.
    setFixedSize(runSize.width(), runSize.height() + summaryHeight);
    summaryPanel->show();
}

// Asks isHidden() and not isVisible(), which would also be false whenever the dialog itself is
// hidden. The answer thus stays true after "DONE !" until the next run starts.
bool ProgressDialog::summaryShown() const { return !summaryPanel->isHidden(); }

// The window manager's close (Alt+F4) would leave the main window disabled for good.
void ProgressDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

// Escape would close the dialog behind the run's back; Cancel and "DONE !" end it.
void ProgressDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would answer Escape with reject(), which hides the dialog. All other keys go on to
    // QDialog as usual.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace batch
