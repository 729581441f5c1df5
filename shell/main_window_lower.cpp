// Builds the lower half of the main window: the command bar and the preview bar.
#include "shell/main_window.h"

#include "shell/component_names.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"
#include "shell/widgets/clickable_label.h"
#include "shell/widgets/flat_gauge.h"
#include "shell/widgets/picture_button.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace shell {

namespace {

// Top and height are the same for all command buttons; x counts from the bar's left edge, and the
// bar owns the button.
QPushButton* commandButton(QWidget* bar, MainControl role, const QString& caption, ImageIndex icon, int x, int width) {
    auto* button = named(new QPushButton(imageListIcon(icon), caption, bar), role);
    button->setGeometry(x, 8, width, 32);
    return button;
}

}  // namespace

// Must run before buildFileList and setProgressDialog, which connect the buttons made here.
void MainWindow::buildCommandBar() {
    commandBar = named(new QGroupBox(this), MainControl::commandBar);
    // Sits between its neighbours without a gap: the settings area ends at 260, and 260 + 49 = 309
    // is the top of the preview bar.
    commandBar->setGeometry(0, 260, 960, 49);
    // Separators first, so the buttons they touch are drawn over them.
    for (const int x : {175, 454, 471, 816}) {
        // A line's frame is 18 wide, so some overlap a button: the one at 175 reaches 193, while
        // "Check all" starts at 188.
        auto* line = new QFrame(commandBar);
        line->setProperty("separatorLine", true);
        line->setGeometry(x, 8, 18, 32);
    }

    // Positions are worked out by hand, with no layout: this button ends at 3 + 79 = 82 and the
    // next starts at 84. A wider caption means moving what follows.
    addFilesButton
        = commandButton(commandBar, MainControl::addFilesButton, QStringLiteral("Add files"), ImageIndex::add, 3, 79);
    clearListButton = commandButton(commandBar, MainControl::clearListButton, QStringLiteral("Clear list"),
                                    ImageIndex::clear, 84, 80);
    checkAllButton = commandButton(commandBar, MainControl::checkAllButton, QStringLiteral("Check all"),
                                   ImageIndex::check, 188, 74);
    uncheckAllButton = commandButton(commandBar, MainControl::uncheckAllButton, QStringLiteral("Uncheck all"),
                                     ImageIndex::uncheck, 268, 83);
    invertCheckedButton = commandButton(commandBar, MainControl::invertCheckedButton, QStringLiteral("Invert checked"),
                                        ImageIndex::invert, 356, 104);
    checkSelectedButton = commandButton(commandBar, MainControl::checkSelectedButton, QStringLiteral("Check selected"),
                                        ImageIndex::check, 485, 101);
    uncheckSelectedButton = commandButton(commandBar, MainControl::uncheckSelectedButton,
                                          QStringLiteral("Uncheck selected"), ImageIndex::uncheck, 594, 110);

    // The label has no text, so the accessible name set below is all a screen reader has to go on.
    aboutPicture = named(new ClickableLabel(QString(), commandBar), MainControl::aboutPicture);
    aboutPicture->setPixmap(programPicture(32));
    aboutPicture->setGeometry(835, 8, 32, 32);
    aboutPicture->setCursor(Qt::PointingHandCursor);
    aboutPicture->setAccessibleName(QStringLiteral("About Sonoglyph"));
    aboutPicture->setToolTip(QStringLiteral("About"));
    // Labels take no focus by default; this lets Tab and a click reach the picture.
    aboutPicture->setFocusPolicy(Qt::StrongFocus);

    // The action the whole window leads to: red text so it cannot be missed.
    renderButton
        = commandButton(commandBar, MainControl::renderButton, QStringLiteral("RENDER"), ImageIndex::render, 871, 74);
    // The font is a copy, so the change shows only once it is set back on the button.
    QFont bold = renderButton->font();
    bold.setBold(true);
    renderButton->setFont(bold);
}

// Must run before connectPreview, which connects the picture, the gauge and the label to the
// player.
void MainWindow::buildPreviewBar() {
    previewBar = named(new QFrame(this), MainControl::previewBar);
    // Fills the strip between the command bar's end at 309 and the list's top at 336.
    previewBar->setGeometry(0, 309, 960, 27);

    playStopPicture = named(new PictureButton(previewBar), MainControl::playStopPicture);
    playStopPicture->setGeometry(0, 1, 34, 25);
    playStopPicture->setAlignment(Qt::AlignCenter);

    positionBar = named(new FlatGauge(previewBar), MainControl::positionBar);
    // Starts where the picture ends and runs to the window's edge: 34 + 926 = 960.
    positionBar->setGeometry(34, 1, 926, 25);
    // A starting value, shown until the player first reports a percentage.
    positionBar->setValue(25);
    positionBar->setAccessibleName(QStringLiteral("Preview position"));

    // Created after the gauge, so it is stacked above it. The text is a starting one too, replaced
    // by the player's positionTextChanged.
    positionLabel = named(new ClickableLabel(QStringLiteral("  00:00 / 00:00        file"), previewBar),
                          MainControl::positionLabel);
    QFont bold = positionLabel->font();
    bold.setBold(true);
    positionLabel->setFont(bold);
    // The transparent background lets the gauge show through behind the text.
    keepOwnColors(positionLabel, QStringLiteral("QLabel { color: rgb(242, 242, 242); background: transparent; }"));
    // Covers only part of the gauge: it ends at 36 + 880 = 916 and is 14 high against 25, so
    // presses outside it land on the gauge itself.
    positionLabel->setGeometry(36, 7, 880, 14);
    // Screen readers read the label as its text: the time and the file's name.
}

}  // namespace shell
