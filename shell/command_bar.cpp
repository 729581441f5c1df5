// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the command bar's buttons at their places and turns their clicks into requests.
#include "shell/command_bar.h"

#include "shell/component_names.h"
#include "shell/look/icons.h"
#include "shell/widgets/clickable_label.h"

#include <QFrame>
#include <QPushButton>

namespace shell {

namespace {

// All command buttons share the top edge 8 and the height 32; only the left edge and the width
// differ. The bar is the parent, so it owns the button.
QPushButton* commandButton(QWidget* bar, MainControl role, const QString& caption, ImageIndex icon, int x, int width) {
    auto* button = named(new QPushButton(imageListIcon(icon), caption, bar), role);
    button->setGeometry(x, 8, width, 32);
    return button;
}

}  // namespace

// No layout is used: each child has fixed coordinates within the 960 by 49 bar. Widening one
// button means moving the ones after it by hand.
CommandBar::CommandBar(QWidget* parent) : QGroupBox(parent) {
    setObjectName(objectNameOf(MainControl::commandBar));
    setGeometry(0, 260, 960, 49);
    // Separators first, so the buttons they touch are drawn over them.
    for (const int x : {175, 454, 471, 816}) {
        auto* line = new QFrame(this);
        // A dynamic property marks the frame as a separator, so a style sheet can select it
        // without an object name.
        line->setProperty("separatorLine", true);
        // The frames are 18 wide and overlap their neighbours: the one at 175 reaches 192, while
        // "Check all" starts at 188. Siblings created later are stacked above, hence the order.
        line->setGeometry(x, 8, 18, 32);
    }

    // This button ends at 3 + 79 = 82, which leaves a gap of 2 before the next one at 84.
    addFilesButton
        = commandButton(this, MainControl::addFilesButton, QStringLiteral("Add files"), ImageIndex::add, 3, 79);
    clearListButton
        = commandButton(this, MainControl::clearListButton, QStringLiteral("Clear list"), ImageIndex::clear, 84, 80);
    checkAllButton
        = commandButton(this, MainControl::checkAllButton, QStringLiteral("Check all"), ImageIndex::check, 188, 74);
    uncheckAllButton = commandButton(this, MainControl::uncheckAllButton, QStringLiteral("Uncheck all"),
                                     ImageIndex::uncheck, 268, 83);
    invertCheckedButton = commandButton(this, MainControl::invertCheckedButton, QStringLiteral("Invert checked"),
                                        ImageIndex::invert, 356, 104);
    // The wider gap before this group holds two separators: the previous button ends at 356 + 104
    // = 460 and this one starts at 485.
    checkSelectedButton = commandButton(this, MainControl::checkSelectedButton, QStringLiteral("Check selected"),
                                        ImageIndex::check, 485, 101);
    uncheckSelectedButton = commandButton(this, MainControl::uncheckSelectedButton, QStringLiteral("Uncheck selected"),
                                          ImageIndex::uncheck, 594, 110);
    removeSelectedButton = commandButton(this, MainControl::removeSelectedButton, QStringLiteral("Remove selected"),
                                         ImageIndex::clear, 708, 110);

    // The label has a picture and no text, so the accessible name below is what a screen reader
    // can announce.
    aboutPicture = named(new ClickableLabel(QString(), this), MainControl::aboutPicture);
    aboutPicture->setPixmap(programPicture(32));
    aboutPicture->setGeometry(835, 8, 32, 32);
    aboutPicture->setCursor(Qt::PointingHandCursor);
    aboutPicture->setAccessibleName(QStringLiteral("About Sonoglyph"));
    aboutPicture->setToolTip(QStringLiteral("About"));
    // Labels take no keyboard focus by default; without this policy the picture's place in
    // tabOrder would have no effect.
    aboutPicture->setFocusPolicy(Qt::StrongFocus);

    // The action the whole window leads to: red text so it cannot be missed.
    renderButton
        = commandButton(this, MainControl::renderButton, QStringLiteral("RENDER"), ImageIndex::render, 871, 74);
    // The bold font changes only the text: the geometry is already fixed at 74 wide, so the
    // caption has to fit there beside its icon.
    QFont bold = renderButton->font();
    bold.setBold(true);
    renderButton->setFont(bold);

    // Each click is forwarded as a signal of the bar, which does none of the work itself. Whoever
    // uses the bar connects to these requests and needs no access to the buttons.
    connect(addFilesButton, &QPushButton::clicked, this, &CommandBar::addFilesRequested);
    connect(clearListButton, &QPushButton::clicked, this, &CommandBar::clearListRequested);
    connect(checkAllButton, &QPushButton::clicked, this, &CommandBar::checkAllRequested);
    connect(uncheckAllButton, &QPushButton::clicked, this, &CommandBar::uncheckAllRequested);
    connect(invertCheckedButton, &QPushButton::clicked, this, &CommandBar::invertCheckedRequested);
    connect(checkSelectedButton, &QPushButton::clicked, this, &CommandBar::checkSelectedRequested);
    connect(uncheckSelectedButton, &QPushButton::clicked, this, &CommandBar::uncheckSelectedRequested);
    connect(removeSelectedButton, &QPushButton::clicked, this, &CommandBar::removeSelectedRequested);
    connect(aboutPicture, &ClickableLabel::clicked, this, &CommandBar::aboutRequested);
    connect(renderButton, &QPushButton::clicked, this, &CommandBar::renderRequested);
}

// The buttons need no deleting here, as QWidget destroys its children.
CommandBar::~CommandBar() = default;

// Runs from left to right, from x = 3 to x = 871, and leaves out the separators. The list sets no
// order by itself; the caller applies it. A new control has to be added here as well to get its
// place. The bar keeps ownership of the widgets, so the pointers must not outlive it.
QList<QWidget*> CommandBar::tabOrder() const {
    return {addFilesButton,      clearListButton,       checkAllButton,       uncheckAllButton, invertCheckedButton,
            checkSelectedButton, uncheckSelectedButton, removeSelectedButton, aboutPicture,     renderButton};
}

}  // namespace shell
