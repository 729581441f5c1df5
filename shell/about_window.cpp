// Builds the About window and its link, and centres it over the main window.
#include "shell/about_window.h"

#include "shell/clickable_label.h"
#include "shell/icons.h"
#include "shell/theme.h"
#include "shell/widget_names.h"

#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace shell {

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = named(new QLabel(text, parent), name);
    label->adjustSize();
    label->move(x, y);
    return label;
}
}  // namespace

TForm5::TForm5(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("About"));
    setFont(windowFont());
    resize(308, 187);

    // A light card holds the texts so the blue link keeps its contrast on the dark theme.
    AboutCard = named(new QFrame(this), "AboutCard");
    AboutCard->setGeometry(0, 0, 308, 130);

    Image4 = named(new QLabel(AboutCard), "Image4");
    Image4->setPixmap(programPicture(32));
    Image4->setGeometry(3, 4, 32, 32);
    Image4->setAccessibleName(QStringLiteral("Sonoglyph"));

    Label1 = label(AboutCard, "Label1", QStringLiteral("Sonoglyph v1.1"), 84, 36);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->adjustSize();
    Label2 = label(AboutCard, "Label2", QStringLiteral("Copyright (C) 2026 Sonoglyph"), 77, 55);
    Label3 = label(AboutCard, "Label3", QStringLiteral("More software, contact, tech support:"), 65, 74);

    Label4 = named(new ClickableLabel(productAddress(), AboutCard), "Label4");
    Label4->setCursor(Qt::PointingHandCursor);
    keepOwnColors(Label4, QStringLiteral("QLabel { color: rgb(0, 0, 255); }"));
    Label4->adjustSize();
    Label4->move(83, 98);
    Label4->setAccessibleName(QStringLiteral("Product page"));
    Label4->setAccessibleDescription(productAddress());
    connect(Label4, &ClickableLabel::clicked, this, &TForm5::Label4Click);
    connect(Label4, &ClickableLabel::entered, this, &TForm5::Label4MouseEnter);
    connect(Label4, &ClickableLabel::left, this, &TForm5::Label4MouseLeave);

    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setGeometry(10, 134, 288, 3);

    Button7 = named(new QPushButton(QStringLiteral("OK"), this), "Button7");
    Button7->setGeometry(230, 159, 68, 25);
    Button7->setAutoDefault(false);
    connect(Button7, &QPushButton::clicked, this, &TForm5::Button7Click);
    Button7->installEventFilter(this);
}

TForm5::~TForm5() = default;

QString TForm5::productAddress() { return QStringLiteral("https://sonoglyph.example/"); }

void TForm5::showCentredOver(QWidget* owner) {
    if (owner) {
        QRect placed(QPoint(), size());
        placed.moveCenter(owner->frameGeometry().center());
        move(placed.topLeft());
    }
    exec();
}

void TForm5::Label4Click() {
    // The browser's own failure to start is not ours to report.
    QDesktopServices::openUrl(QUrl(productAddress()));
}

void TForm5::Label4MouseEnter() {
    QFont font = Label4->font();
    font.setUnderline(true);
    Label4->setFont(font);
}

void TForm5::Label4MouseLeave() {
    QFont font = Label4->font();
    font.setUnderline(false);
    Label4->setFont(font);
}

void TForm5::Button7Click() { accept(); }

bool TForm5::FormKeyPress(QKeyEvent* event) {
    // Any key that types a character (Enter, Escape and Space included) means "OK".
    if (event->text().isEmpty()) return false;
    Button7->click();
    return true;
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

void TForm5::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyPress(event)) QDialog::keyPressEvent(event);
}

}  // namespace shell
