// Builds the settings area of the main window: paths, placement, level, suffix,
// presets and the "Output file quality" group, each control at its place.
#include "shell/main_window.h"

#include "engine/setting_lists.h"

#include "shell/clickable_label.h"
#include "shell/icons.h"
#include "shell/radio_group.h"
#include "shell/theme.h"
#include "shell/widget_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <array>
#include <limits>
#include <string_view>

namespace shell {

namespace {

// Places a widget at x, y with its natural size (captions size themselves).
void placeAt(QWidget* widget, int x, int y) {
    // Outside a layout a new child widget keeps Qt's default size, which would cut off a long
    // caption. So the caption, font and style must be final before this is called; later changes
    // do not resize the widget.
    widget->adjustSize();
    widget->move(x, y);
}

// The starting state is set before the box is returned, so handlers the caller connects afterwards
// do not run for it.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int x, int y, bool checked) {
    auto* box = named(new QCheckBox(caption, parent), name);
    box->setChecked(checked);
    placeAt(box, x, y);
    return box;
}

// A number box has no caption of its own; the callers pass the text of the check box it belongs
// to, which therefore has to be created first.
QSpinBox* spinEdit(QWidget* parent, const char* name, int min, int max, int value, int x, int y,
                   const QString& accessibleName) {
    auto* spin = named(new QSpinBox(parent), name);
    // The range goes before the value, since a value is clamped to the range in force and a new
    // box only allows 0 to 99.
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setGeometry(x, y, 54, 22);
    spin->setAccessibleName(accessibleName);
    return spin;
}

// A template so that lists of different lengths can be passed with their size known at compile
// time. The label must exist already: its text becomes the box's accessible name.
template <std::size_t N>
QComboBox* pickList(QWidget* parent, const char* name, const std::array<std::string_view, N>& items, int index, int x,
                    int y, QLabel* label) {
    auto* box = named(new QComboBox(parent), name);
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    for (const std::string_view item : items)
        box->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
    // Comes after the items, because an index into an empty box selects nothing. Adding the first
    // item already selected index 0; this moves to the wanted default.
    box->setCurrentIndex(index);
    box->setGeometry(x, y, 121, 22);
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    return box;
}

// An editable path box across the settings area; `label` names it for screen readers
// and, being clickable, shows a pointing hand.
QComboBox* pathBox(QWidget* parent, const char* name, int y, ClickableLabel* label) {
    // Ends at 99 + 523 = 622, which leaves 9 pixels before the buttons at 631. The box starts
    // without items, and being editable its current text can be a path that is in no list.
    auto* box = named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setGeometry(99, y, 523, 21);
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    label->setCursor(Qt::PointingHandCursor);
    return box;
}

// The label is returned so that pickList can take it as the caption of the box below it.
QLabel* plainLabel(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* label = named(new QLabel(caption, parent), name);
    placeAt(label, x, y);
    return label;
}

QSlider* slider(QWidget* parent, const char* name, int min, int max, int value, int x, int y,
                const QString& accessibleName) {
    auto* bar = named(new QSlider(Qt::Horizontal, parent), name);
    // The range has to be set before the value: a new slider runs from 0 to 99, so the volume's
    // starting 100 would be cut to 99.
    bar->setRange(min, max);
    bar->setSingleStep(1);
    // The step for Page Up, Page Down and clicks in the groove depends on the range. Volume, up to
    // 500, moves by 10; pan, from -10 to 10, moves by 1, as steps of 10 would only reach the
    // middle and the ends.
    bar->setPageStep(max > 100 ? 10 : 1);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setValue(value);
    bar->setGeometry(x, y, 203, 20);
    bar->setAccessibleName(accessibleName);
    return bar;
}

}  // namespace

// Creation order matters here: GroupBox2 comes first as the parent of the rest, and a caption or
// check box comes before the box that takes its text. Creation order is also Qt's default Tab
// order, so moving a block can change how the keyboard travels through the area.
void TForm1::buildSettingsArea() {
    GroupBox2 = named(new QGroupBox(this), "GroupBox2");
    GroupBox2->setGeometry(0, 0, 960, 260);
    QWidget* area = GroupBox2;

    Label3 = named(new ClickableLabel(QStringLiteral("Watermark file:"), area), "Label3");
    // The caption sits 4 pixels below the top of its box, which brings its text level with the
    // text inside the box.
    placeAt(Label3, 12, 24);
    ComboBox4 = pathBox(area, "ComboBox4", 20, Label3);
    Button8 = named(new QPushButton(imageListIcon(ImageIndex::add), QStringLiteral("Choose"), area), "Button8");
    Button8->setGeometry(631, 19, 75, 25);

    Label15 = named(new ClickableLabel(QStringLiteral("Output directory:"), area), "Label15");
    placeAt(Label15, 12, 51);
    ComboBox5 = pathBox(area, "ComboBox5", 47, Label15);
    Button9 = named(new QPushButton(imageListIcon(ImageIndex::add), QStringLiteral("Browse"), area), "Button9");
    Button9->setGeometry(631, 47, 75, 25);

    CheckBox2 = checkBox(area, "CheckBox2", QStringLiteral("Output files to the same directory as original files"), 12,
                         75, true);
    CheckBox5 = checkBox(area, "CheckBox5", QStringLiteral("Create separate folder for each file"), 430, 75, false);
    // Disabling does not touch the mark, so isChecked still reports it while the box is greyed
    // out.
    CheckBox5->setEnabled(false);

    CheckBox7 = checkBox(area, "CheckBox7", QStringLiteral("Insert watermark at (sec)"), 12, 102, true);
    // No bounds of its own: the change handler raises negatives to 0.
    SpinEdit1 = spinEdit(area, "SpinEdit1", -std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1, 12,
                         125, CheckBox7->text());
    CheckBox8 = checkBox(area, "CheckBox8", QStringLiteral("Repeat after (sec)"), 167, 102, true);
    // The interval cannot drop below 1, so a repeat after 0 seconds cannot be entered; the upper
    // bound is an hour.
    SpinEdit2 = spinEdit(area, "SpinEdit2", 1, 3600, 3, 167, 125, CheckBox8->text());
    CheckBox1 = checkBox(area, "CheckBox1", QStringLiteral("Merge and separate tracks (sec)"), 288, 102, false);
    // Unlike the repeat interval, 0 is allowed here.
    SpinEdit3 = spinEdit(area, "SpinEdit3", 0, 20, 1, 288, 125, CheckBox1->text());

    CheckBox3
        = checkBox(area, "CheckBox3", QStringLiteral("Keep original  length (prevent file ending with watermark tail)"),
                   12, 156, false);

    Label16 = plainLabel(area, "Label16", QStringLiteral("Output file suffix:"), 12, 183);
    // Starts from the same constant that useDefaultSuffix puts back, so the two cannot drift
    // apart.
    Edit3 = named(new QLineEdit(QString::fromUtf8(engine::defaultSuffix), area), "Edit3");
    Edit3->setGeometry(104, 180, 95, 21);
    // The box is narrow for its default: take back the margin the editor keeps inside
    // its frame and set the letters a little closer, so "_WATERMARKED" shows whole.
    Edit3->setTextMargins(-1, 0, -1, 0);
    // The spacing is in pixels per letter: the 12 characters of "_WATERMARKED" gain about 12 × 0.3
    // = 3.6 pixels, on top of the 2 won from the margins.
    QFont tight = Edit3->font();
    tight.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    Edit3->setFont(tight);
    Edit3->setAccessibleName(Label16->text());
    Label16->setBuddy(Edit3);

    Label10 = named(new ClickableLabel(QStringLiteral("Watermark volume: 1"), area), "Label10");
    // A fixed size instead of placeAt, as the text is meant to change: 12 + 131 = 143 is where the
    // slider starts, so a longer text cannot run under it.
    Label10->setGeometry(12, 210, 131, 15);
    // The label's starting text is written out above and not worked out from this 100; change one
    // and the other must follow.
    TrackBar1 = slider(area, "TrackBar1", 0, 500, 100, 143, 206, QStringLiteral("Watermark volume"));
    Label13 = named(new ClickableLabel(QStringLiteral("Watermark pan: Center"), area), "Label13");
    Label13->setGeometry(12, 235, 131, 15);
    // Pan is symmetrical around 0, which is the "Center" in the label's starting text.
    TrackBar2 = slider(area, "TrackBar2", -10, 10, 0, 143, 232, QStringLiteral("Watermark pan"));
    CheckBox4 = checkBox(area, "CheckBox4", QStringLiteral("randomize pan"), 352, 232, false);
    for (ClickableLabel* label : {Label10, Label13})
        label->setToolTip(QStringLiteral("Double-click to reset"));

    Button10 = named(new QPushButton(imageListIcon(ImageIndex::save), QStringLiteral("Save preset"), area), "Button10");
    Button10->setGeometry(602, 107, 104, 25);
    // setMenu below does not take ownership, so the menu is given the window as its parent.
    PopupActionBar2 = named(new QMenu(this), "PopupActionBar2");
    Button11 = named(new QToolButton(area), "Button11");
    Button11->setText(QStringLiteral("Load preset"));
    Button11->setIcon(imageListIcon(ImageIndex::add));
    Button11->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Splits the button in two: the main part sends clicked, the arrow beside it opens the menu.
    Button11->setPopupMode(QToolButton::MenuButtonPopup);
    Button11->setMenu(PopupActionBar2);
    Button11->setGeometry(602, 138, 104, 25);

    // The "About" label keeps the preview bar's fill colour on a light chip of its own,
    // so that dark text stays readable on the dark settings area.
    Label1 = named(new ClickableLabel(QStringLiteral("About"), area), "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setCursor(Qt::PointingHandCursor);
    keepOwnColors(Label1,
                  QStringLiteral("QLabel { color: rgb(31, 63, 95); background: rgb(127, 214, 228);"
                                 " border-radius: 3px; padding: 0px 3px; }"));
    // Has to come after the bold font and the padding are set, as both widen the label and its
    // size is measured here.
    placeAt(Label1, 912, 6);
    Label1->setAccessibleName(QStringLiteral("About"));

    // The group is placed inside GroupBox2, so that must exist by now.
    buildQualityGroup();
}

// Positions of the controls count from GroupBox1's corner. The group itself ends at 717 + 238 =
// 955 and 18 + 237 = 255, just inside the 960 by 260 settings area.
void TForm1::buildQualityGroup() {
    GroupBox1 = named(new QGroupBox(QStringLiteral("Output file quality"), GroupBox2), "GroupBox1");
    GroupBox1->setGeometry(717, 18, 238, 237);
    QWidget* group = GroupBox1;

    Label5 = plainLabel(group, "Label5", QStringLiteral("Channels"), 15, 25);
    // Items and default index come from the same engine header; a change to the list's order needs
    // the index checked as well. In each of the four pairs the box is 16 pixels below its
    // caption's top.
    ComboBox1 = pickList(group, "ComboBox1", engine::channelItems, engine::defaultChannelIndex, 15, 41, Label5);
    Label6 = plainLabel(group, "Label6", QStringLiteral("Samplerate"), 15, 73);
    ComboBox2 = pickList(group, "ComboBox2", engine::sampleRateItems, engine::defaultSampleRateIndex, 15, 89, Label6);
    Label7 = plainLabel(group, "Label7", QStringLiteral("MP3 bitrate"), 15, 122);
    ComboBox6 = pickList(group, "ComboBox6", engine::mp3BitrateItems, engine::defaultMp3BitrateIndex, 15, 138, Label7);
    Label8 = plainLabel(group, "Label8", QStringLiteral("Ogg quality"), 15, 169);
    ComboBox3 = pickList(group, "ComboBox3", engine::oggQualityItems, engine::defaultOggQualityIndex, 15, 185, Label8);

    Label12 = plainLabel(group, "Label12", QStringLiteral("Output format"), 151, 25);
    // The order of the captions carries meaning: WAV is index 0, MP3 1, OGG 2 and AIFF 3, and
    // settingsFromControls casts the format's index to engine::OutputFormat. Reordering them here
    // alone would make a choice render as another format.
    RadioGroup1 = named(
        new RadioGroup({QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("OGG"), QStringLiteral("AIFF")},
                       group),
        "RadioGroup1");
    // Makes sure a format is chosen from the start; settingsFromControls ignores a negative index
    // and keeps the settings' own default.
    RadioGroup1->setItemIndex(0);
    RadioGroup1->setGeometry(151, 41, 72, 111);
    RadioGroup1->setAccessibleName(Label12->text());
}

// Switches a box between looking like a plain edit field and its normal look. Passing false clears
// the box's own style sheet, so any other style sheet put directly on the box is lost in either
// direction.
void setPlainBox(QComboBox* box, bool plain) {
    // Records the state on the widget itself, so isPlainBox need not examine the style sheet.
    box->setProperty("plainBox", plain);
    // A fully styled box, so the style draws no button where the drop-down would be.
    box->setStyleSheet(plain ? QStringLiteral("QComboBox { border: 1px solid palette(light); border-radius: 2px;"
                                              " background: palette(base); padding: 1px 3px; }"
                                              " QComboBox:focus { border-color: palette(highlight); }"
                                              " QComboBox::drop-down { width: 0px; border: none; }"
                                              " QComboBox::down-arrow { image: none; width: 0px; }")
                             : QString());
}

// A box that was never given to setPlainBox has no such property; the invalid value converts to
// false.
bool isPlainBox(const QComboBox* box) { return box->property("plainBox").toBool(); }

}  // namespace shell
