// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of component names: the object name of every named control of the five
// windows. The names are data, not code: they are the keys of "settings.ini" and of the
// presets ("ComboBox4.Text" under "[Form1]"), what style rules match and what tests find
// widgets by. In C++ each control is named for its role.
#pragma once

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>
#include <string_view>

namespace shell {

// The windows' own component names; "Form1" is also the settings files' section name.
inline constexpr std::string_view mainWindowName = "Form1";
// Used as a whole object name rather than looked up by role: nameProgressDialog passes it straight
// to objectNameOf. No table holds a row for a window itself.
inline constexpr std::string_view progressDialogName = "Form3";
inline constexpr std::string_view aboutWindowName = "Form5";
// Set on the folder-scan dialog by nameScanDialog. The scan and about tables hold identical
// control names, so this name is what tells a control of one from a control of the other.
inline constexpr std::string_view scanDialogName = "Form6";
inline constexpr std::string_view placementDialogName = "PlacementDialog";

// One row of the table: a control's role and its component name.
template <typename Role> struct Component {
    // Read by inRoleOrder alone, at compile time, to prove that the row sits at its role's number.
    // Lookups go by position and never compare it.
    Role role;
    // A view of a string literal, which lives as long as the program, so copies of it cannot
    // dangle. It is unique only within its own table: "Label1" is aboutLabel here in the main
    // window, processingLabel in the progress dialog, versionLabel in the about window and
    // folderCaption in the scan dialog.
    std::string_view name;
};

// The values are implicit and count from 0, and each is the index of the role's row in
// mainWindowComponents: watermarkFileBox is 2, and row 2 holds "ComboBox4". A new role therefore
// needs a row at the same position and a new count in the static_assert below. Moving a role means
// moving its row too. The names stay with their roles through such a move, because saved settings
// are keyed by them.
enum class MainControl {
    settingsArea,
    watermarkFileLabel,
    watermarkFileBox,
    chooseWatermarkButton,
    outputDirLabel,
    outputDirBox,
    browseOutputDirButton,
    sameDirCheck,
    folderPerFileCheck,
    insertAtCheck,
    insertAtSpin,
    repeatCheck,
    repeatSpin,
    // The digits in the names do not follow this order: insertAtCheck, repeatCheck and mergeCheck
    // stand in sequence as "CheckBox7", "CheckBox8" and "CheckBox1". A name has to be looked up,
    // never computed from a role's position.
    mergeCheck,
    mergeGapSpin,
    keepLengthCheck,
    suffixLabel,
    suffixBox,
    volumeLabel,
    volumeSlider,
    volumeGainLabel,
    panLabel,
    panSlider,
    randomPanCheck,
    placementButton,
    placementSummary,
    copyTagsCheck,
    limitPeaksCheck,
    limitCeilingSpin,
    limitCeilingUnit,
    matchTagLevelCheck,
    tagLevelSpin,
    tagLevelUnit,
    savePresetButton,
    loadPresetButton,
    presetMenu,
    aboutLabel,
    qualityGroup,
    channelsLabel,
    channelsBox,
    sampleRateLabel,
    sampleRateBox,
    mp3BitrateLabel,
    mp3BitrateBox,
    oggQualityLabel,
    oggQualityBox,
    formatLabel,
    formatGroup,
    commandBar,
    addFilesButton,
    clearListButton,
    checkAllButton,
    uncheckAllButton,
    invertCheckedButton,
    checkSelectedButton,
    uncheckSelectedButton,
    removeSelectedButton,
    aboutPicture,
    renderButton,
    previewBar,
    playStopPicture,
    positionBar,
    positionLabel,
    fileList,
    fileListMenu,
    dropHint,
    // Timers have rows as well, since an object name belongs to QObject and not just to widgets.
    previewTimer,
    // The last role has the value 67, which makes the 68 rows that the static_assert expects. A
    // role put after it needs its row in the same change, because the checks walk the rows and not
    // the enumerators.
    scanTimer,
};

// Every named control of the main window, in role order: the names the settings and
// preset files may use before the dot of "ComboBox4.Text".
inline constexpr auto mainWindowComponents = std::to_array<Component<MainControl>>({
    {MainControl::settingsArea, "GroupBox2"},
    {MainControl::watermarkFileLabel, "Label3"},
    {MainControl::watermarkFileBox, "ComboBox4"},
    {MainControl::chooseWatermarkButton, "Button8"},
    {MainControl::outputDirLabel, "Label15"},
    {MainControl::outputDirBox, "ComboBox5"},
    {MainControl::browseOutputDirButton, "Button9"},
    {MainControl::sameDirCheck, "CheckBox2"},
    {MainControl::folderPerFileCheck, "CheckBox5"},
    {MainControl::insertAtCheck, "CheckBox7"},
    {MainControl::insertAtSpin, "SpinEdit1"},
    {MainControl::repeatCheck, "CheckBox8"},
    {MainControl::repeatSpin, "SpinEdit2"},
    {MainControl::mergeCheck, "CheckBox1"},
    {MainControl::mergeGapSpin, "SpinEdit3"},
    {MainControl::keepLengthCheck, "CheckBox3"},
    {MainControl::suffixLabel, "Label16"},
    {MainControl::suffixBox, "Edit3"},
    {MainControl::volumeLabel, "Label10"},
    {MainControl::volumeSlider, "TrackBar1"},
    {MainControl::volumeGainLabel, "VolumeGainLabel"},
    {MainControl::panLabel, "Label13"},
    {MainControl::panSlider, "TrackBar2"},
    {MainControl::randomPanCheck, "CheckBox4"},
    {MainControl::placementButton, "PlacementButton"},
    {MainControl::placementSummary, "PlacementSummaryLabel"},
    {MainControl::copyTagsCheck, "CopyTagsCheck"},
    {MainControl::limitPeaksCheck, "LimitPeaksCheck"},
    {MainControl::limitCeilingSpin, "LimitCeilingSpin"},
    {MainControl::limitCeilingUnit, "LimitCeilingUnitLabel"},
    {MainControl::matchTagLevelCheck, "MatchTagLevelCheck"},
    {MainControl::tagLevelSpin, "TagLevelSpin"},
    {MainControl::tagLevelUnit, "TagLevelUnitLabel"},
    {MainControl::savePresetButton, "Button10"},
    {MainControl::loadPresetButton, "Button11"},
    {MainControl::presetMenu, "PopupActionBar2"},
    {MainControl::aboutLabel, "Label1"},
    {MainControl::qualityGroup, "GroupBox1"},
    {MainControl::channelsLabel, "Label5"},
    {MainControl::channelsBox, "ComboBox1"},
    {MainControl::sampleRateLabel, "Label6"},
    {MainControl::sampleRateBox, "ComboBox2"},
    {MainControl::mp3BitrateLabel, "Label7"},
    {MainControl::mp3BitrateBox, "ComboBox6"},
    {MainControl::oggQualityLabel, "Label8"},
    {MainControl::oggQualityBox, "ComboBox3"},
    {MainControl::formatLabel, "Label12"},
    {MainControl::formatGroup, "RadioGroup1"},
    {MainControl::commandBar, "GroupBox3"},
    {MainControl::addFilesButton, "Button6"},
    {MainControl::clearListButton, "Button5"},
    {MainControl::checkAllButton, "Button12"},
    {MainControl::uncheckAllButton, "Button2"},
    {MainControl::invertCheckedButton, "Button7"},
    {MainControl::checkSelectedButton, "Button13"},
    {MainControl::uncheckSelectedButton, "Button14"},
    {MainControl::removeSelectedButton, "RemoveSelectedButton"},
    {MainControl::aboutPicture, "Image4"},
    {MainControl::renderButton, "Button4"},
    {MainControl::previewBar, "Panel2"},
    {MainControl::playStopPicture, "Image3"},
    {MainControl::positionBar, "FlatGauge1"},
    {MainControl::positionLabel, "Label9"},
    {MainControl::fileList, "ListView1"},
    {MainControl::fileListMenu, "PopupActionBar1"},
    {MainControl::dropHint, "Panel1"},
    {MainControl::previewTimer, "Timer1"},
    {MainControl::scanTimer, "Timer2"},
});

// Numbered from 0 like MainControl, so picture and MainControl::settingsArea are both 0. They
// cannot be confused, because scoped enums do not convert to each other and the type decides which
// table is read.
enum class ProgressControl {
    picture,
    mergingLabel,
    processingLabel,
    // The numbers of the two bars run against their order: the overall bar is "ProgressBar2" and
    // the bar of the single file is "ProgressBar1". Exchanging them would break style rules and
    // lookups without any compile error.
    overallBar,
    sourceCaption,
    sourceLabel,
    fileBar,
    destinationCaption,
    destinationLabel,
    cancelButton,
    deleteOnCancelCheck,
    doneButton,
    cleanupTimer,
};

// std::to_array takes the length from the rows, so it is stated just once, in the static_assert.
// Names repeat those of the main window with other meanings: "CheckBox1" is deleteOnCancelCheck
// here and mergeCheck there, and "Timer1" is cleanupTimer here and previewTimer there. A search by
// name has to start from the right window.
inline constexpr auto progressDialogComponents = std::to_array<Component<ProgressControl>>({
    {ProgressControl::picture, "Image4"},
    {ProgressControl::mergingLabel, "Label6"},
    {ProgressControl::processingLabel, "Label1"},
    {ProgressControl::overallBar, "ProgressBar2"},
    {ProgressControl::sourceCaption, "Label3"},
    {ProgressControl::sourceLabel, "Label2"},
    {ProgressControl::fileBar, "ProgressBar1"},
    {ProgressControl::destinationCaption, "Label4"},
    {ProgressControl::destinationLabel, "Label5"},
    {ProgressControl::cancelButton, "Button1"},
    {ProgressControl::deleteOnCancelCheck, "CheckBox1"},
    {ProgressControl::doneButton, "Button2"},
    {ProgressControl::cleanupTimer, "Timer1"},
});

// Values run from picture = 0 to okButton = 6, each the index of its row in aboutWindowComponents.
enum class AboutControl { picture, versionLabel, copyrightLabel, supportLabel, linkLabel, separator, okButton };

// Row for row these are the same seven strings as in scanDialogComponents, from "Image4" to
// "Button7", though the roles behind them differ. The two tables stay apart so that each role type
// keeps its own rows and either window can change alone.
inline constexpr auto aboutWindowComponents = std::to_array<Component<AboutControl>>({
    {AboutControl::picture, "Image4"},
    {AboutControl::versionLabel, "Label1"},
    {AboutControl::copyrightLabel, "Label2"},
    {AboutControl::supportLabel, "Label3"},
    {AboutControl::linkLabel, "Label4"},
    {AboutControl::separator, "Bevel1"},
    {AboutControl::okButton, "Button7"},
});

// The roles keep the caption before its value label, folder before file, which puts them at rows 1
// to 4 and so at "Label1" to "Label4". Reordering them means reordering the rows.
enum class ScanControl { picture, folderCaption, folderLabel, fileCaption, fileLabel, separator, cancelButton };

// "Button7" cancels the scan here, but is the OK button in the about window and
// invertCheckedButton in the main window. Code that acts on a name alone needs to know the window
// it came from.
inline constexpr auto scanDialogComponents = std::to_array<Component<ScanControl>>({
    {ScanControl::picture, "Image4"},
    {ScanControl::folderCaption, "Label1"},
    {ScanControl::folderLabel, "Label2"},
    {ScanControl::fileCaption, "Label3"},
    {ScanControl::fileLabel, "Label4"},
    {ScanControl::separator, "Bevel1"},
    {ScanControl::cancelButton, "Button7"},
});

// Values run from secondsRadio = 0 to buttonBox = 28. The names are the role names with a capital
// first letter, except for four: intervalMaxUnit and jitterUnit gain "Label", firstGainSpin is
// "FirstWatermarkGainSpin" and buttonBox is "PlacementButtonBox". Because of these, the table
// cannot be replaced by spelling the role.
enum class PlacementControl {
    secondsRadio,
    onBeatRadio,
    everyBarsSpin,
    fromBarSpin,
    autoTempoRadio,
    typedTempoRadio,
    bpmSpin,
    variedIntervalCheck,
    intervalMaxSpin,
    intervalMaxUnit,
    jitterCheck,
    jitterSpin,
    jitterUnit,
    endTagCheck,
    firstWatermarkLabel,
    firstGainSpin,
    moreWatermarksTable,
    addWatermarkButton,
    removeWatermarkButton,
    inTurnRadio,
    randomRotationRadio,
    fadeSpin,
    duckCheck,
    duckSpin,
    duckAttackSpin,
    duckReleaseSpin,
    perCopyLevelCheck,
    perCopyRangeSpin,
    buttonBox,
};

// The names here share nothing with the other four tables, so they are unambiguous even without
// their window. A new row keeps that only if its name is checked against those tables too.
inline constexpr auto placementDialogComponents = std::to_array<Component<PlacementControl>>({
    {PlacementControl::secondsRadio, "SecondsRadio"},
    {PlacementControl::onBeatRadio, "OnBeatRadio"},
    {PlacementControl::everyBarsSpin, "EveryBarsSpin"},
    {PlacementControl::fromBarSpin, "FromBarSpin"},
    {PlacementControl::autoTempoRadio, "AutoTempoRadio"},
    {PlacementControl::typedTempoRadio, "TypedTempoRadio"},
    {PlacementControl::bpmSpin, "BpmSpin"},
    {PlacementControl::variedIntervalCheck, "VariedIntervalCheck"},
    {PlacementControl::intervalMaxSpin, "IntervalMaxSpin"},
    {PlacementControl::intervalMaxUnit, "IntervalMaxUnitLabel"},
    {PlacementControl::jitterCheck, "JitterCheck"},
    {PlacementControl::jitterSpin, "JitterSpin"},
    {PlacementControl::jitterUnit, "JitterUnitLabel"},
    {PlacementControl::endTagCheck, "EndTagCheck"},
    {PlacementControl::firstWatermarkLabel, "FirstWatermarkLabel"},
    {PlacementControl::firstGainSpin, "FirstWatermarkGainSpin"},
    {PlacementControl::moreWatermarksTable, "MoreWatermarksTable"},
    {PlacementControl::addWatermarkButton, "AddWatermarkButton"},
    {PlacementControl::removeWatermarkButton, "RemoveWatermarkButton"},
    {PlacementControl::inTurnRadio, "InTurnRadio"},
    {PlacementControl::randomRotationRadio, "RandomRotationRadio"},
    {PlacementControl::fadeSpin, "FadeSpin"},
    {PlacementControl::duckCheck, "DuckCheck"},
    {PlacementControl::duckSpin, "DuckSpin"},
    {PlacementControl::duckAttackSpin, "DuckAttackSpin"},
    {PlacementControl::duckReleaseSpin, "DuckReleaseSpin"},
    {PlacementControl::perCopyLevelCheck, "PerCopyLevelCheck"},
    {PlacementControl::perCopyRangeSpin, "PerCopyRangeSpin"},
    {PlacementControl::buttonBox, "PlacementButtonBox"},
});

namespace detail {
// True when row i of `table` holds role i, so a role indexes its row directly.
template <typename Role, std::size_t N> constexpr bool inRoleOrder(const std::array<Component<Role>, N>& table) {
    // Stops at the first row out of place. If rows 1 and 2 were exchanged, i = 1 would find a role
    // of value 2 and the result would be false. A missing row in the middle shows up the same way,
    // as each later row moves down by one. A duplicate row shifts the later ones up and is caught
    // as well.
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].role) != i) return false;
    // A table cut short at its end also gets here, since the rows that remain are still in order.
    // That is why the asserts below compare the size as well.
    return true;
}
}  // namespace detail

// Both halves are needed. The order check catches exchanged, doubled or skipped rows, and the
// count catches a row lost at the end: 67 rows in perfect order would pass the first test and fail
// the second. A mismatch stops the build, so no lookup has to check anything at run time.
static_assert(detail::inRoleOrder(mainWindowComponents) && mainWindowComponents.size() == 68);
// 13 rows match the roles 0 to 12, cleanupTimer being the last.
static_assert(detail::inRoleOrder(progressDialogComponents) && progressDialogComponents.size() == 13);
static_assert(detail::inRoleOrder(aboutWindowComponents) && aboutWindowComponents.size() == 7);
static_assert(detail::inRoleOrder(scanDialogComponents) && scanDialogComponents.size() == 7);
// 29 rows match the roles 0 to 28. When a role is added, the enum, the table and this number
// change together.
static_assert(detail::inRoleOrder(placementDialogComponents) && placementDialogComponents.size() == 29);

// The component name of a control. Never fails: every role has its row.
constexpr std::string_view componentName(MainControl role) {
    // The role is used as an index with no bounds check, which holds because the asserts above tie
    // rows to roles. For example, renderButton has the value 58 and row 58 holds "Button4". A
    // number cast to MainControl from outside 0 to 67 would read past the table.
    return mainWindowComponents[static_cast<std::size_t>(role)].name;
}
// Overload resolution picks the table from the enum type. ProgressControl::cancelButton is 9, and
// row 9 of this table is "Button1".
constexpr std::string_view componentName(ProgressControl role) {
    return progressDialogComponents[static_cast<std::size_t>(role)].name;
}
constexpr std::string_view componentName(AboutControl role) {
    return aboutWindowComponents[static_cast<std::size_t>(role)].name;
}
// ScanControl::cancelButton is 6 and gives "Button7", the same text as AboutControl::okButton,
// though it is read from another table.
constexpr std::string_view componentName(ScanControl role) {
    return scanDialogComponents[static_cast<std::size_t>(role)].name;
}
// PlacementControl::bpmSpin is 6 and gives "BpmSpin". A further window would need its own enum,
// table, asserts and an overload like this one. objectNameOf and named then accept its roles
// without any change.
constexpr std::string_view componentName(PlacementControl role) {
    return placementDialogComponents[static_cast<std::size_t>(role)].name;
}

// The same name as a QString, as findChild and setObjectName take it.
inline QString objectNameOf(std::string_view name) {
    // The length is passed along because a string_view need not end in a null character, and the
    // cast is there because Qt counts in signed sizes. The conversion to QString copies the
    // characters, so the result does not depend on the view. The names are plain ASCII, which
    // Latin-1 represents unchanged.
    return QLatin1StringView(name.data(), static_cast<qsizetype>(name.size()));
}
// Accepts any type that has a componentName overload, and anything else fails to compile. A
// string_view such as scanDialogName goes to the plain function above, which wins over a template
// on an equal match. A bare string literal would land here and be rejected.
template <typename Role> QString objectNameOf(Role role) { return objectNameOf(componentName(role)); }

// Gives `object` the component name of `role` and returns it, so a construction and its
// naming stay one expression. Never fails.
template <typename Object, typename Role> Object* named(Object* object, Role role) {
    // `object` is dereferenced, so it must not be null. Ownership does not change, and naming an
    // object again replaces its earlier name.
    object->setObjectName(objectNameOf(role));
    // Returned with its own static type, so the caller can keep a QPushButton* without a cast.
    return object;
}

}  // namespace shell
