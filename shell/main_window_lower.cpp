// Builds the lower half of the main window: the command bar, the preview bar, the
// file list with its drop hint, and the controls that only serve as operations.
#include "shell/main_window.h"

#include "shell/clickable_label.h"
#include "shell/flat_gauge.h"
#include "shell/icons.h"
#include "shell/theme.h"
#include "shell/widget_names.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

namespace shell {

namespace {

// Grid lines between the cells of the file list.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(47, 59, 70));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

QPushButton* commandButton(QWidget* bar, const char* name, const QString& caption, ImageIndex icon, int x, int width) {
    auto* button = named(new QPushButton(imageListIcon(icon), caption, bar), name);
    button->setGeometry(x, 8, width, 32);
    return button;
}

}  // namespace

void TForm1::buildCommandBar() {
    GroupBox3 = named(new QGroupBox(this), "GroupBox3");
    GroupBox3->setGeometry(0, 260, 960, 49);
    // Separators first, so the buttons they touch are drawn over them.
    for (const int x : {175, 454, 471, 816}) {
        auto* line = new QFrame(GroupBox3);
        line->setProperty("separatorLine", true);
        line->setGeometry(x, 8, 18, 32);
    }

    Button6 = commandButton(GroupBox3, "Button6", QStringLiteral("Add files"), ImageIndex::add, 3, 79);
    Button5 = commandButton(GroupBox3, "Button5", QStringLiteral("Clear list"), ImageIndex::clear, 84, 80);
    Button12 = commandButton(GroupBox3, "Button12", QStringLiteral("Check all"), ImageIndex::check, 188, 74);
    Button2 = commandButton(GroupBox3, "Button2", QStringLiteral("Uncheck all"), ImageIndex::uncheck, 268, 83);
    Button7 = commandButton(GroupBox3, "Button7", QStringLiteral("Invert checked"), ImageIndex::invert, 356, 104);
    Button13 = commandButton(GroupBox3, "Button13", QStringLiteral("Check selected"), ImageIndex::check, 485, 101);
    Button14 = commandButton(GroupBox3, "Button14", QStringLiteral("Uncheck selected"), ImageIndex::uncheck, 594, 110);

    Image4 = named(new ClickableLabel(QString(), GroupBox3), "Image4");
    Image4->setPixmap(programPicture(32));
    Image4->setGeometry(835, 8, 32, 32);
    Image4->setCursor(Qt::PointingHandCursor);
    Image4->setAccessibleName(QStringLiteral("About Sonoglyph"));
    Image4->setToolTip(QStringLiteral("About"));

    // The action the whole window leads to: red text so it cannot be missed.
    Button4 = commandButton(GroupBox3, "Button4", QStringLiteral("RENDER"), ImageIndex::render, 871, 74);
    QFont bold = Button4->font();
    bold.setBold(true);
    Button4->setFont(bold);
}

void TForm1::buildPreviewBar() {
    Panel2 = named(new QFrame(this), "Panel2");
    Panel2->setGeometry(0, 309, 960, 27);

    Image3 = named(new ClickableLabel(QString(), Panel2), "Image3");
    Image3->setGeometry(0, 1, 34, 25);
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setAccessibleName(QStringLiteral("Play / Stop preview"));
    Image3->setProperty("Tag", 0);  // the preview's playing flag

    FlatGauge1 = named(new FlatGauge(Panel2), "FlatGauge1");
    FlatGauge1->setGeometry(34, 1, 926, 25);
    FlatGauge1->setValue(25);
    FlatGauge1->setAccessibleName(QStringLiteral("Preview position"));

    Label9 = named(new ClickableLabel(QStringLiteral("  00:00 / 00:00        file"), Panel2), "Label9");
    QFont bold = Label9->font();
    bold.setBold(true);
    Label9->setFont(bold);
    keepOwnColors(Label9, QStringLiteral("QLabel { color: rgb(242, 242, 242); background: transparent; }"));
    Label9->setGeometry(36, 7, 880, 14);
    Label9->setAccessibleName(QStringLiteral("Preview position"));
}

void TForm1::buildFileList() {
    ListView1 = named(new QTreeWidget(this), "ListView1");
    ListView1->setGeometry(0, 336, 960, 326);
    ListView1->setColumnCount(4);
    ListView1->setHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Length"), QStringLiteral("Path"), QStringLiteral("Created")});
    ListView1->setColumnWidth(0, 200);
    ListView1->setColumnWidth(2, 500);
    ListView1->setColumnWidth(3, 150);
    ListView1->header()->setStretchLastSection(false);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setDragEnabled(true);
    ListView1->setItemDelegate(new GridDelegate(ListView1));
    ListView1->setAccessibleName(QStringLiteral("File list"));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupActionBar1 = named(new QMenu(this), "PopupActionBar1");

    // The drop hint takes no input: clicks and drops fall through to the list beneath.
    Panel1 = named(new QLabel(QStringLiteral("drag and drop files here"), this), "Panel1");
    Panel1->setGeometry(3, 422, 955, 118);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setEnabled(false);
    Panel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont hint = Panel1->font();
    hint.setPixelSize(16);
    Panel1->setFont(hint);
    keepOwnColors(Panel1, QStringLiteral("QLabel { color: rgb(128, 128, 128); }"));

    // Never shown: they exist for the operations and pictures other code uses. They are
    // held by the window, not by the disabled hint, so their clicks still act.
    Button1 = named(new QPushButton(QStringLiteral("add watermarks"), this), "Button1");
    Button1->setProperty("Tag", 0);  // the mixer the schedule goes onto
    Button3 = named(new QPushButton(QStringLiteral("Play / Stop  preview"), this), "Button3");
    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(playPicture(20));
    Image2 = named(new QLabel(this), "Image2");
    Image2->setPixmap(stopPicture(20));
    Label2 = named(new ClickableLabel(QString(), this), "Label2");
    for (QWidget* hidden : std::initializer_list<QWidget*> {Button1, Button3, Image1, Image2, Label2})
        hidden->hide();
    Image3->setPixmap(Image1->pixmap());

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(50);
    Timer2 = named(new QTimer(this), "Timer2");
    Timer2->setInterval(2);
    Timer2->setSingleShot(true);
}

}  // namespace shell
