// SPDX-License-Identifier: GPL-3.0-or-later
// Reaches the placement dialog's controls by name.
#include "placement_controls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace testing_support {

using shell::PlacementControl;

// The click is handled before mouseClick returns, so the dialog can be looked up at once. A dialog
// object may exist without being on screen, hence the test of isVisible.
shell::PlacementDialog* openPlacementDialog(ShellFixture& f) {
    QTest::mouseClick(f.find<QPushButton>(shell::MainControl::placementButton), Qt::LeftButton);
    auto* dialog = f.mainWindow().findChild<shell::PlacementDialog*>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// The dialog must be open, since the controls found by role are used without a null check. Spin
// boxes clamp to their range, so a setting outside it does not arrive as given.
void setPlacementControls(ShellFixture& f, const engine::RenderSettings& s) {
    const auto check
        = [&](PlacementControl role, bool on) { placementControl<QAbstractButton>(f, role)->setChecked(on); };
    const auto whole = [&](PlacementControl role, int value) { placementControl<QSpinBox>(f, role)->setValue(value); };
    const auto decimal
        = [&](PlacementControl role, double value) { placementControl<QDoubleSpinBox>(f, role)->setValue(value); };
    // Ticks the radio button that is wanted instead of clearing the other: in an exclusive group
    // the checked button cannot be unchecked directly, only by checking another.
    check(s.onBeat ? PlacementControl::onBeatRadio : PlacementControl::secondsRadio, true);
    whole(PlacementControl::everyBarsSpin, s.everyBars);
    whole(PlacementControl::fromBarSpin, s.fromBar);
    check(s.bpm ? PlacementControl::typedTempoRadio : PlacementControl::autoTempoRadio, true);
    if (s.bpm) decimal(PlacementControl::bpmSpin, *s.bpm);
    // A maximum of 0 stands for no varied interval: the box is unticked and the spin box keeps its
    // old number. The jitter below follows the same rule.
    check(PlacementControl::variedIntervalCheck, s.repeatIntervalMax > 0);
    if (s.repeatIntervalMax > 0) whole(PlacementControl::intervalMaxSpin, s.repeatIntervalMax);
    check(PlacementControl::jitterCheck, s.jitter > 0);
    if (s.jitter > 0) whole(PlacementControl::jitterSpin, s.jitter);
    check(PlacementControl::endTagCheck, s.endTag);
    decimal(PlacementControl::firstGainSpin, s.watermarkGainDb);

    auto* table = placementControl<QTableWidget>(f, PlacementControl::moreWatermarksTable);
    // Rows the dialog already lists are removed first, so that row i of the table later matches
    // entry i of moreWatermarks.
    table->selectAll();
    placementControl<QPushButton>(f, PlacementControl::removeWatermarkButton)->click();
    QStringList files;
    for (const engine::ExtraWatermark& w : s.moreWatermarks)
        files << QString::fromStdString(w.file);
    if (!files.isEmpty()) {
        // The answer has to be queued before the click, because the file dialog is answered during
        // it. One click adds all the files.
        f.dialogs.setNextFileNames(files);
        placementControl<QPushButton>(f, PlacementControl::addWatermarkButton)->click();
    }
    // Gains are set by position, which relies on the table listing the files in the order they
    // were queued and holding no other rows.
    for (int row = 0; row < table->rowCount(); ++row)
        qobject_cast<QDoubleSpinBox*>(table->cellWidget(row, 1))
            ->setValue(s.moreWatermarks[static_cast<std::size_t>(row)].gainDb);
    check(s.rotation == engine::TagRotation::random ? PlacementControl::randomRotationRadio
                                                    : PlacementControl::inTurnRadio,
          true);

    whole(PlacementControl::fadeSpin, s.fadeMs);
    check(PlacementControl::duckCheck, s.duckDb.has_value());
    if (s.duckDb) decimal(PlacementControl::duckSpin, *s.duckDb);
    whole(PlacementControl::duckAttackSpin, s.duckAttackMs);
    whole(PlacementControl::duckReleaseSpin, s.duckReleaseMs);
    check(PlacementControl::perCopyLevelCheck, s.tagLevelPerCopy);
    decimal(PlacementControl::perCopyRangeSpin, s.perCopyRangeDb);
}

void acceptPlacement(ShellFixture& f) {
    // The button is found by its standard role, so its caption does not matter, and click()
    // returns after the dialog has handled it.
    placementControl<QDialogButtonBox>(f, PlacementControl::buttonBox)->button(QDialogButtonBox::Ok)->click();
}

void cancelPlacement(ShellFixture& f) {
    placementControl<QDialogButtonBox>(f, PlacementControl::buttonBox)->button(QDialogButtonBox::Cancel)->click();
}

}  // namespace testing_support
