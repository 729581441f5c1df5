// Lays out the progress dialog; the run drives its texts and bars.
#include "shell/progress_dialog.h"

#include "shell/icons.h"
#include "shell/theme.h"
#include "shell/widget_names.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace shell {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = named(new QLabel(text, parent), name);
    label->setGeometry(x, y, 529, 16);
    return label;
}

QProgressBar* bar(QWidget* parent, const char* name, int y, const QString& accessibleName) {
    auto* bar = named(new QProgressBar(parent), name);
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

TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Progress"));
    setFont(windowFont());
    setFixedSize(572, 259);

    Frame = named(new QFrame(this), "Frame");
    Frame->setFrameShape(QFrame::StyledPanel);
    Frame->setGeometry(3, 3, 566, 253);
    QWidget* f = Frame;

    Image4 = named(new QLabel(f), "Image4");
    Image4->setPixmap(programPicture(32));
    Image4->setGeometry(8, 8, 32, 32);
    Label6 = named(new QLabel(QStringLiteral("Merging files"), f), "Label6");
    QFont big = Label6->font();
    big.setPixelSize(16);
    big.setBold(true);
    Label6->setFont(big);
    keepOwnColors(Label6, QStringLiteral("QLabel { color: rgb(192, 192, 192); }"));
    Label6->setGeometry(230, 28, 130, 19);

    Label1 = label(f, "Label1", QStringLiteral("Processing:"), 8, 47);
    ProgressBar2 = bar(f, "ProgressBar2", 63, QStringLiteral("Overall progress"));
    Label3 = label(f, "Label3", QStringLiteral("Original file:"), 8, 98);
    Label2 = label(f, "Label2", QStringLiteral("file"), 8, 117);
    ProgressBar1 = bar(f, "ProgressBar1", 135, QStringLiteral("Current file progress"));
    Label4 = label(f, "Label4", QStringLiteral("Destination file:"), 8, 166);
    Label5 = label(f, "Label5", QStringLiteral("file"), 8, 185);

    Button1 = named(new QPushButton(QStringLiteral("Cancel"), f), "Button1");
    Button1->setGeometry(8, 216, 78, 29);
    CheckBox1 = named(new QCheckBox(QStringLiteral("delete new files on cancel"), f), "CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox1->setGeometry(91, 222, 150, 17);
    Button2 = named(new QPushButton(QStringLiteral("DONE !"), f), "Button2");
    Button2->setGeometry(245, 216, 75, 29);

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(300);
    Timer1->setSingleShot(true);

    FormCreate();
}

TForm3::~TForm3() = default;

void TForm3::FormCreate() {
    Button1->setIcon(imageListIcon(ImageIndex::cancel));
    Button2->setIcon(imageListIcon(ImageIndex::check));
}

}  // namespace shell
