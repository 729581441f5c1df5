// SPDX-License-Identifier: GPL-3.0-or-later
// The placement dialog's sections, laid out row by row in reading order.
#include "shell/placement_dialog.h"

#include "shell/component_names.h"
#include "shell/more_watermarks_editor.h"

#include "engine/setting_lists.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <variant>

namespace shell {

namespace {

// What a number shows while its option is off, until the user picks one.
constexpr double shownBpm = 120;
constexpr int shownIntervalMax = 10;
constexpr int shownJitter = 2;
constexpr double shownDuck = 6;

// The box holds later values to `range`, since QSpinBox::setValue clamps to its limits. The
// accessible name is needed because the caption lies in a separate label or button that a screen
// reader does not tie to the number.
QSpinBox* numberBox(QWidget* parent, PlacementControl role, engine::IntRange range, const QString& accessibleName,
                    const QString& suffix = {}) {
    auto* spin = named(new QSpinBox(parent), role);
    spin->setRange(range.min, range.max);
    spin->setSuffix(suffix);
    spin->setAccessibleName(accessibleName);
    return spin;
}

QDoubleSpinBox* decimalBox(QWidget* parent, PlacementControl role, double min, double max, int decimals,
                           const QString& accessibleName, const QString& suffix = {}) {
    auto* spin = named(new QDoubleSpinBox(parent), role);
    // The decimals go first: QDoubleSpinBox rounds the limits it is given, and later every value,
    // to the decimals in force.
    spin->setDecimals(decimals);
    spin->setRange(min, max);
    spin->setSuffix(suffix);
    spin->setAccessibleName(accessibleName);
    return spin;
}

// A row of widgets and captions, left-aligned.
QHBoxLayout* row(QWidget* parent, std::initializer_list<std::variant<QWidget*, QString>> items) {
    // Made without a parent; the group's layout takes ownership when the caller hands this to
    // addLayout, so a row that is not added would leak.
    auto* layout = new QHBoxLayout;
    for (const auto& item : items) {
        if (const auto* widget = std::get_if<QWidget*>(&item))
            layout->addWidget(*widget);
        else
            layout->addWidget(new QLabel(std::get<QString>(item), parent));
    }
    // The stretch takes all the spare width, which keeps the items at their natural size on the
    // left when the dialog is widened.
    layout->addStretch();
    return layout;
}

}  // namespace

// The order matters: the build methods create the controls that the connections, setTabOrder and
// showSettings dereference, so those three come after all five sections and the button box.
PlacementDialog::PlacementDialog(Dialogs& dialogs, const QString& watermarkFolder, QWidget* parent) : QDialog(parent) {
    setObjectName(objectNameOf(placementDialogName));
    setWindowTitle(QStringLiteral("Placement"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildWhere());
    layout->addWidget(buildVaried());
    layout->addWidget(buildWatermarks(dialogs, watermarkFolder));
    layout->addWidget(buildShape());
    layout->addWidget(buildLevel());
    buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this),
                      PlacementControl::buttonBox);
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Six buttons suffice. secondsRadio and autoTempoRadio are left out because their exclusive
    // groups toggle the partner listed here whenever they change. The casts give the list a single
    // element type, which the range-for needs.
    for (QAbstractButton* option :
         {static_cast<QAbstractButton*>(onBeatRadio), static_cast<QAbstractButton*>(typedTempoRadio),
          static_cast<QAbstractButton*>(variedIntervalCheck), static_cast<QAbstractButton*>(jitterCheck),
          static_cast<QAbstractButton*>(duckCheck), static_cast<QAbstractButton*>(perCopyLevelCheck)})
        connect(option, &QAbstractButton::toggled, this, &PlacementDialog::updateNumbersEnabled);
    connect(onBeatRadio, &QRadioButton::toggled, this, &PlacementDialog::updateUnits);
    setTabOrder();
    // Default settings give every control a defined state, and the unit labels their first text,
    // even if the caller never calls showSettings itself.
    showSettings(engine::RenderSettings {});
}

PlacementDialog::~PlacementDialog() = default;

QGroupBox* PlacementDialog::buildWhere() {
    auto* group = new QGroupBox(QStringLiteral("Where"), this);
    secondsRadio = named(new QRadioButton(QStringLiteral("In seconds, as the main window sets them"), group),
                         PlacementControl::secondsRadio);
    onBeatRadio = named(new QRadioButton(QStringLiteral("On the beat: every"), group), PlacementControl::onBeatRadio);
    // Radio buttons with the same parent exclude one another by default, and all four here are
    // children of `group`. The two button groups split them into independent pairs; without them,
    // picking a tempo would clear the choice between seconds and beat.
    whereGroup = new QButtonGroup(group);
    whereGroup->addButton(secondsRadio);
    whereGroup->addButton(onBeatRadio);
    everyBarsSpin = numberBox(group, PlacementControl::everyBarsSpin, engine::barsRange, QStringLiteral("Every bars"));
    fromBarSpin = numberBox(group, PlacementControl::fromBarSpin, engine::fromBarRange, QStringLiteral("From bar"));

    autoTempoRadio = named(new QRadioButton(QStringLiteral("auto (the source's tag, else detected)"), group),
                           PlacementControl::autoTempoRadio);
    typedTempoRadio = named(new QRadioButton(QStringLiteral("typed BPM"), group), PlacementControl::typedTempoRadio);
    tempoGroup = new QButtonGroup(group);
    tempoGroup->addButton(autoTempoRadio);
    tempoGroup->addButton(typedTempoRadio);
    // One decimal, so a tempo of 127.96 is shown, and read back by applyTo, as 128.0.
    bpmSpin = decimalBox(group, PlacementControl::bpmSpin, engine::minBpm, engine::maxBpm, 1,
                         QStringLiteral("Typed tempo, BPM"));

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(row(group, {secondsRadio}));
    layout->addLayout(row(group, {onBeatRadio, everyBarsSpin, QStringLiteral("bars from bar"), fromBarSpin}));
    QHBoxLayout* tempo = row(group, {QStringLiteral("Tempo:"), autoTempoRadio, typedTempoRadio, bpmSpin});
    // Indents the tempo row by 24 pixels, so that it reads as a part of the "On the beat" choice
    // above it.
    tempo->insertSpacing(0, 24);
    layout->addLayout(tempo);
    return group;
}

QGroupBox* PlacementDialog::buildVaried() {
    auto* group = new QGroupBox(QStringLiteral("Varied"), this);
    variedIntervalCheck
        = named(new QCheckBox(QStringLiteral("Random interval, up to"), group), PlacementControl::variedIntervalCheck);
    // The range starts at 1 because 0 is how the settings say "off", and the check box carries
    // that. A checked option can therefore never be stored as 0. The jitter below follows the same
    // rule.
    intervalMaxSpin = numberBox(group, PlacementControl::intervalMaxSpin, {1, engine::repeatIntervalRange.max},
                                QStringLiteral("Random interval, up to"));
    // Created empty; updateUnits fills in this label and jitterUnit.
    intervalMaxUnit = named(new QLabel(group), PlacementControl::intervalMaxUnit);
    jitterCheck
        = named(new QCheckBox(QStringLiteral("Jitter the first copy by up to"), group), PlacementControl::jitterCheck);
    jitterSpin = numberBox(group, PlacementControl::jitterSpin, {1, engine::jitterRange.max},
                           QStringLiteral("Jitter the first copy by up to"));
    jitterUnit = named(new QLabel(group), PlacementControl::jitterUnit);
    endTagCheck = named(new QCheckBox(QStringLiteral("Last copy ends where the source ends"), group),
                        PlacementControl::endTagCheck);

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(row(group, {variedIntervalCheck, intervalMaxSpin, intervalMaxUnit}));
    layout->addLayout(row(group, {jitterCheck, jitterSpin, jitterUnit}));
    layout->addLayout(row(group, {endTagCheck}));
    return group;
}

QGroupBox* PlacementDialog::buildWatermarks(Dialogs& dialogs, const QString& watermarkFolder) {
    auto* group = new QGroupBox(QStringLiteral("Watermarks"), this);
    firstWatermarkLabel = named(new QLabel(group), PlacementControl::firstWatermarkLabel);
    // A gain outside -60 to 20 dB is held to the nearer limit when shown, and applyTo then returns
    // the held value: -70 comes back as -60.
    firstGainSpin = decimalBox(group, PlacementControl::firstGainSpin, -60, 20, 1,
                               QStringLiteral("Gain of the first watermark"), QStringLiteral(" dB"));
    // The editor keeps its own rows; this dialog only fills it, reads it back and asks for its tab
    // order.
    moreWatermarks = new MoreWatermarksEditor(dialogs, watermarkFolder, group);
    inTurnRadio = named(new QRadioButton(QStringLiteral("in turn"), group), PlacementControl::inTurnRadio);
    randomRotationRadio
        = named(new QRadioButton(QStringLiteral("at random"), group), PlacementControl::randomRotationRadio);
    rotationGroup = new QButtonGroup(group);
    rotationGroup->addButton(inTurnRadio);
    rotationGroup->addButton(randomRotationRadio);

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(
        row(group, {QStringLiteral("First:"), firstWatermarkLabel, QStringLiteral("gain"), firstGainSpin}));
    layout->addWidget(moreWatermarks);
    layout->addLayout(row(group, {QStringLiteral("The copies take the files"), inTurnRadio, randomRotationRadio}));
    return group;
}

QGroupBox* PlacementDialog::buildShape() {
    auto* group = new QGroupBox(QStringLiteral("Shape"), this);
    fadeSpin = numberBox(group, PlacementControl::fadeSpin, engine::fadeRange,
                         QStringLiteral("Fade each copy in and out over"), QStringLiteral(" ms"));
    // Shown in place of the number and its suffix whenever the box stands at the minimum of
    // engine::fadeRange.
    fadeSpin->setSpecialValueText(QStringLiteral("no fade"));
    duckCheck
        = named(new QCheckBox(QStringLiteral("Duck the music under each copy by"), group), PlacementControl::duckCheck);
    // Starts at 0.1 dB, so ducking that is switched on always has some depth; "off" is the empty
    // duckDb, not a zero.
    duckSpin = decimalBox(group, PlacementControl::duckSpin, 0.1, 60, 1, QStringLiteral("Duck the music by"),
                          QStringLiteral(" dB"));
    duckAttackSpin = numberBox(group, PlacementControl::duckAttackSpin, engine::duckRampRange,
                               QStringLiteral("Duck attack"), QStringLiteral(" ms"));
    duckReleaseSpin = numberBox(group, PlacementControl::duckReleaseSpin, engine::duckRampRange,
                                QStringLiteral("Duck release"), QStringLiteral(" ms"));

    auto* layout = new QVBoxLayout(group);
    layout->addLayout(row(group, {QStringLiteral("Fade each copy in and out over"), fadeSpin}));
    layout->addLayout(row(
        group,
        {duckCheck, duckSpin, QStringLiteral("attack"), duckAttackSpin, QStringLiteral("release"), duckReleaseSpin}));
    return group;
}

QGroupBox* PlacementDialog::buildLevel() {
    // Kept as a member because showSettings enables or disables the whole section. Disabling the
    // group greys its children too, whatever updateNumbersEnabled sets on them.
    levelGroup = new QGroupBox(QStringLiteral("Level"), this);
    levelGroup->setToolTip(QStringLiteral("Offered while \"Match tag to track loudness\" is checked"));
    perCopyLevelCheck
        = named(new QCheckBox(QStringLiteral("Each copy from the music's loudness around it, within ±"), levelGroup),
                PlacementControl::perCopyLevelCheck);
    perCopyRangeSpin = decimalBox(levelGroup, PlacementControl::perCopyRangeSpin, 0, 40, 1,
                                  QStringLiteral("Level per copy within"), QStringLiteral(" dB"));
    auto* layout = new QVBoxLayout(levelGroup);
    layout->addLayout(row(levelGroup, {perCopyLevelCheck, perCopyRangeSpin}));
    return levelGroup;
}

// Must run after moreWatermarks and buttonBox exist, as both are asked for their inner controls
// here. A new control has to be added to this list, or it falls outside the chain.
void PlacementDialog::setTabOrder() {
    QList<QWidget*> order {secondsRadio,    onBeatRadio, everyBarsSpin,       fromBarSpin,     autoTempoRadio,
                           typedTempoRadio, bpmSpin,     variedIntervalCheck, intervalMaxSpin, jitterCheck,
                           jitterSpin,      endTagCheck, firstGainSpin};
    // The editor's own controls are spliced in between the first gain and the rotation choice,
    // where they appear on screen.
    order << moreWatermarks->tabOrder();
    order << QList<QWidget*> {inTurnRadio,
                              randomRotationRadio,
                              fadeSpin,
                              duckCheck,
                              duckSpin,
                              duckAttackSpin,
                              duckReleaseSpin,
                              perCopyLevelCheck,
                              perCopyRangeSpin,
                              buttonBox->button(QDialogButtonBox::Ok),
                              buttonBox->button(QDialogButtonBox::Cancel)};
    // Links each control to the one before it, so the loop starts at 1. The qualified name is
    // required: this class's own setTabOrder hides the two-argument one of QWidget.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Safe to call repeatedly, since each control is set from `s` whatever it showed before. The
// setters may fire `toggled` midway, but the slots only read check states, and the calls near the
// end settle the result.
void PlacementDialog::showSettings(const engine::RenderSettings& s) {
    (s.onBeat ? onBeatRadio : secondsRadio)->setChecked(true);
    everyBarsSpin->setValue(s.everyBars);
    fromBarSpin->setValue(s.fromBar);
    (s.bpm ? typedTempoRadio : autoTempoRadio)->setChecked(true);
    // Without a typed tempo the box shows 120 while "auto" is selected, and applyTo still gives
    // back an empty bpm.
    bpmSpin->setValue(s.bpm.value_or(shownBpm));
    variedIntervalCheck->setChecked(s.repeatIntervalMax > 0);
    intervalMaxSpin->setValue(s.repeatIntervalMax > 0 ? s.repeatIntervalMax : shownIntervalMax);
    jitterCheck->setChecked(s.jitter > 0);
    jitterSpin->setValue(s.jitter > 0 ? s.jitter : shownJitter);
    endTagCheck->setChecked(s.endTag);

    // The label has room for the file's name alone; the full path goes into the tool tip.
    const QString first = QString::fromStdString(s.watermarkFile);
    firstWatermarkLabel->setText(first.isEmpty() ? QStringLiteral("(none chosen)") : QFileInfo(first).fileName());
    firstWatermarkLabel->setToolTip(first);
    firstGainSpin->setValue(s.watermarkGainDb);
    moreWatermarks->setWatermarks(s.moreWatermarks);
    (s.rotation == engine::TagRotation::random ? randomRotationRadio : inTurnRadio)->setChecked(true);

    fadeSpin->setValue(s.fadeMs);
    duckCheck->setChecked(s.duckDb.has_value());
    duckSpin->setValue(s.duckDb.value_or(shownDuck));
    duckAttackSpin->setValue(s.duckAttackMs);
    duckReleaseSpin->setValue(s.duckReleaseMs);

    // Only availability depends on tagLevel. The two values below are shown regardless, so they
    // survive a visit to the dialog while the section is greyed.
    levelGroup->setEnabled(s.tagLevel.has_value());
    perCopyLevelCheck->setChecked(s.tagLevelPerCopy);
    perCopyRangeSpin->setValue(s.perCopyRangeDb);
    // Called outright because `toggled` fires only on a change: if the check states already match
    // `s`, no signal would bring the greying and the units up to date.
    updateNumbersEnabled();
    updateUnits();
    // The keyboard starts on the choice that holds, as a radio group's does.
    (s.onBeat ? onBeatRadio : secondsRadio)->setFocus();
}

// The inverse of showSettings. It reads check states, never whether a control is enabled, so
// greyed sections are written too. watermarkFile and tagLevel are shown by the dialog but not
// written here.
void PlacementDialog::applyTo(engine::RenderSettings& s) const {
    s.onBeat = onBeatRadio->isChecked();
    s.everyBars = everyBarsSpin->value();
    s.fromBar = fromBarSpin->value();
    // Depends on the tempo choice alone: with placement in seconds, a typed 128 is still stored
    // and returns when the beat is chosen again. The explicit optional is needed because a double
    // and std::nullopt have no common type.
    s.bpm = typedTempoRadio->isChecked() ? std::optional<double>(bpmSpin->value()) : std::nullopt;
    // Switching the option off drops its number: with 30 entered and the box unchecked, 0 is
    // stored, and the next showSettings offers 10.
    s.repeatIntervalMax = variedIntervalCheck->isChecked() ? intervalMaxSpin->value() : 0;
    s.jitter = jitterCheck->isChecked() ? jitterSpin->value() : 0;
    s.endTag = endTagCheck->isChecked();
    s.watermarkGainDb = firstGainSpin->value();
    // Replaces the whole list, so files removed in the editor disappear from `s` as well.
    s.moreWatermarks = moreWatermarks->watermarks();
    s.rotation = randomRotationRadio->isChecked() ? engine::TagRotation::random : engine::TagRotation::inTurn;
    s.fadeMs = fadeSpin->value();
    s.duckDb = duckCheck->isChecked() ? std::optional<double>(duckSpin->value()) : std::nullopt;
    // Unlike the depth, the ramp times are stored even with ducking off, so they come back when it
    // is switched on.
    s.duckAttackMs = duckAttackSpin->value();
    s.duckReleaseMs = duckReleaseSpin->value();
    s.tagLevelPerCopy = perCopyLevelCheck->isChecked();
    s.perCopyRangeDb = perCopyRangeSpin->value();
}

// Works out every state afresh from the check states, so one slot serves all six options and the
// order of their signals does not matter.
void PlacementDialog::updateNumbersEnabled() {
    for (QWidget* beat : {static_cast<QWidget*>(everyBarsSpin), static_cast<QWidget*>(fromBarSpin),
                          static_cast<QWidget*>(autoTempoRadio), static_cast<QWidget*>(typedTempoRadio)})
        beat->setEnabled(onBeatRadio->isChecked());
    // Needs both conditions, because typedTempoRadio stays checked while placement in seconds
    // greys it out.
    bpmSpin->setEnabled(onBeatRadio->isChecked() && typedTempoRadio->isChecked());
    intervalMaxSpin->setEnabled(variedIntervalCheck->isChecked());
    jitterSpin->setEnabled(jitterCheck->isChecked());
    for (QWidget* duck : {static_cast<QWidget*>(duckSpin), static_cast<QWidget*>(duckAttackSpin),
                          static_cast<QWidget*>(duckReleaseSpin)})
        duck->setEnabled(duckCheck->isChecked());
    perCopyRangeSpin->setEnabled(perCopyLevelCheck->isChecked());
}

// Only the captions change; the numbers are not converted, so 10 s becomes 10 bars.
void PlacementDialog::updateUnits() {
    const QString unit = onBeatRadio->isChecked() ? QStringLiteral("bars") : QStringLiteral("s");
    intervalMaxUnit->setText(unit);
    jitterUnit->setText(unit);
}

}  // namespace shell
