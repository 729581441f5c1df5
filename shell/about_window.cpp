// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the About window and its link, and centres it over the main window.
#include "shell/about_window.h"

#include "shell/component_names.h"
#include "shell/look/icons.h"
#include "shell/look/theme.h"
#include "shell/widgets/clickable_label.h"

#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVersionNumber>

namespace shell {

namespace {
// Sizes the label to its text at once, because the card has no layout that would do it. A later
// change of font or text needs another adjustSize.
QLabel* label(QWidget* parent, AboutControl role, const QString& text, int x, int y) {
    auto* label = named(new QLabel(text, parent), role);
    label->adjustSize();
    label->move(x, y);
    return label;
}

// "Sonoglyph v" and the major and minor numbers of the build's version.
QString versionText() {
    // Anything after the minor number is dropped: a build version of 1.2.3 is shown as v1.2.
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(SONOGLYPH_VERSION));
    return QStringLiteral("Sonoglyph v%1.%2").arg(version.majorVersion()).arg(version.minorVersion());
}
}  // namespace

// Every control is placed by fixed coordinates inside the 308 by 187 window, so a longer text or a
// larger font moves nothing else out of its way. Qt deletes the controls along with the window
// through their parents.
AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(objectNameOf(aboutWindowName));
    setWindowTitle(QStringLiteral("About"));
    setFont(windowFont());
    resize(308, 187);

    // A light card holds the texts so the blue link keeps its contrast on the dark theme.
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("AboutCard"));
    card->setGeometry(0, 0, 308, 130);

    auto* picture = named(new QLabel(card), AboutControl::picture);
    picture->setPixmap(programPicture(32));
    picture->setGeometry(3, 4, 32, 32);
    picture->setAccessibleName(QStringLiteral("Sonoglyph"));

    QLabel* version = label(card, AboutControl::versionLabel, versionText(), 84, 36);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    // label() measured the text in the normal weight; bold text is usually wider and would be cut
    // off without measuring again.
    version->adjustSize();
    label(card, AboutControl::copyrightLabel, QStringLiteral("Copyright (C) 2026 Sonoglyph"), 77, 55);
    label(card, AboutControl::supportLabel, QStringLiteral("More software, contact, tech support:"), 65, 74);

    linkLabel = named(new ClickableLabel(productAddress(), card), AboutControl::linkLabel);
    linkLabel->setCursor(Qt::PointingHandCursor);
    keepOwnColors(linkLabel, QStringLiteral("QLabel { color: rgb(0, 0, 255); }"));
    linkLabel->adjustSize();
    linkLabel->move(83, 98);
    linkLabel->setAccessibleName(QStringLiteral("Product page"));
    linkLabel->setAccessibleDescription(productAddress());
    connect(linkLabel, &ClickableLabel::clicked, this, &AboutWindow::openProductPage);
    // The underline shows only while the pointer is over the link; both signals go through
    // underlineLink.
    connect(linkLabel, &ClickableLabel::entered, this, [this] { underlineLink(true); });
    connect(linkLabel, &ClickableLabel::left, this, [this] { underlineLink(false); });

    auto* separator = named(new QFrame(this), AboutControl::separator);
    separator->setFrameShape(QFrame::HLine);
    separator->setGeometry(10, 134, 288, 3);

    okButton = named(new QPushButton(QStringLiteral("OK"), this), AboutControl::okButton);
    okButton->setGeometry(230, 159, 68, 25);
    // Push buttons in a dialog are auto-default unless told otherwise. With this off, Enter closes
    // the window through closeOnTypedKey like any other typed key.
    okButton->setAutoDefault(false);
    connect(okButton, &QPushButton::clicked, this, &AboutWindow::accept);
    // The button would get key presses before the window when it has the focus, so the window
    // watches them through eventFilter.
    okButton->installEventFilter(this);
}

AboutWindow::~AboutWindow() = default;

// The one source of the address: the link's text, its accessible description and the page opened
// all come from here.
QString AboutWindow::productAddress() { return QStringLiteral("https://sonoglyph.example/"); }

// The place is worked out again on each call. Without an owner the window is not moved, but it is
// still shown modally.
void AboutWindow::showCentredOver(QWidget* owner) {
    if (owner) {
        QRect placed(QPoint(), size());
        placed.moveCenter(owner->frameGeometry().center());
        move(placed.topLeft());
    }
    exec();
}

void AboutWindow::openProductPage() {
    // The browser's own failure to start is not ours to report.
    QDesktopServices::openUrl(QUrl(productAddress()));
}

// font() gives the label's font as a constant reference, so a copy is changed and set back for the
// label to redraw.
void AboutWindow::underlineLink(bool underline) {
    QFont font = linkLabel->font();
    font.setUnderline(underline);
    linkLabel->setFont(font);
}

// Keys without text, such as Shift or the arrows, are left to the usual handling. Clicking the
// button runs accept, so Escape closes the window with the accepted result too, not the rejected
// one QDialog would give.
bool AboutWindow::closeOnTypedKey(QKeyEvent* event) {
    if (event->text().isEmpty()) return false;
    okButton->click();
    return true;
}

// The type is tested first because the cast is valid only for a key event. Returning true stops
// the event here, so Space does not press the button a second time.
bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && closeOnTypedKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that arrive at the window itself, including those a focused child has ignored.
// QDialog sees only the ones that type nothing.
void AboutWindow::keyPressEvent(QKeyEvent* event) {
    if (!closeOnTypedKey(event)) QDialog::keyPressEvent(event);
}

}  // namespace shell
