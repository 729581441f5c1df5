// SPDX-License-Identifier: GPL-3.0-or-later
// The placement settings in a few words.
#include "shell/settings_panel/placement_summary.h"

#include <QStringList>

namespace shell {

namespace {

// A number of dB or BPM as a person writes it: "6", "4.5", "-3".
QString number(double value) { return QString::number(value, 'g', 6); }

}  // namespace

// Each part is added by its own test, so the order of the tests is the order of the text.
QString placementSummary(const engine::RenderSettings& s) {
    const engine::RenderSettings defaults;
    // Gaps and lateness are counted in bars on the beat and in seconds otherwise, so both parts
    // below share this unit.
    const QString unit = s.onBeat ? QStringLiteral("bars") : QStringLiteral("s");
    QStringList parts;
    if (s.onBeat) {
        QString where = QStringLiteral("every %1 bars from bar %2").arg(s.everyBars).arg(s.fromBar);
        if (s.bpm) where += QStringLiteral(" at %1 BPM").arg(number(*s.bpm));
        parts << where;
    }
    if (s.repeatIntervalMax > 0) parts << QStringLiteral("gaps up to %1 %2").arg(s.repeatIntervalMax).arg(unit);
    if (s.jitter > 0) parts << QStringLiteral("first up to %1 %2 late").arg(s.jitter).arg(unit);
    if (s.endTag) parts << QStringLiteral("a tag at the end");
    if (!s.moreWatermarks.empty()) {
        // The main watermark file counts too: two further files with rotation in turn give "3 tags
        // in turn".
        const bool random = s.rotation == engine::TagRotation::random;
        parts << QStringLiteral("%1 tags %2")
                     .arg(s.moreWatermarks.size() + 1)
                     .arg(random ? QStringLiteral("at random") : QStringLiteral("in turn"));
    }
    // Compared with the default, since a negative gain is as much a setting as a positive one.
    if (s.watermarkGainDb != defaults.watermarkGainDb)
        parts << QStringLiteral("first tag %1 dB").arg(number(s.watermarkGainDb));
    if (s.fadeMs > 0) parts << QStringLiteral("fades %1 ms").arg(s.fadeMs);
    if (s.duckDb) parts << QStringLiteral("ducked %1 dB").arg(number(*s.duckDb));
    if (s.tagLevel && s.tagLevelPerCopy) parts << QStringLiteral("level per copy ±%1 dB").arg(number(s.perCopyRangeDb));
    // SettingsPanel::updatePlacementSummary splits the text at ", " again, so no part may contain
    // that separator itself.
    return parts.join(QStringLiteral(", "));
}

}  // namespace shell
