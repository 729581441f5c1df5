// What the engine reads to shape a render, asked at the moment it needs each value.
// The window answers from its controls, the command line and the tests from plain values.
#pragma once

#include <string>

namespace engine {

enum class OutputFormat { wav = 0, mp3 = 1, ogg = 2, aiff = 3 };

class RenderSettings {
public:
    virtual ~RenderSettings() = default;

    // Watermark placement and level.
    virtual bool insertWatermark() const = 0;       // CheckBox7 "Insert watermark at (sec)"
    virtual int insertAt() const = 0;               // SpinEdit1, whole seconds, never below 0
    virtual bool repeat() const = 0;                // CheckBox8 "Repeat after (sec)"
    virtual int repeatInterval() const = 0;         // SpinEdit2, 1 to 3600
    virtual bool keepLength() const = 0;            // CheckBox3
    virtual int volume() const = 0;                 // TrackBar1, 0 to 500, 100 unity
    virtual int pan() const = 0;                    // TrackBar2, -10 to 10
    virtual bool randomPan() const = 0;             // CheckBox4 "randomize pan"
    virtual std::string watermarkFile() const = 0;  // ComboBox4 text

    // Output format: the list texts as shown, from which the engine derives its values.
    virtual OutputFormat outputFormat() const = 0;   // RadioGroup1
    virtual int channelsIndex() const = 0;           // ComboBox1: 0 "stereo", 1 "mono"
    virtual std::string sampleRateText() const = 0;  // ComboBox2, e.g. "44100 hz"
    virtual std::string mp3BitrateText() const = 0;  // ComboBox6, e.g. "128 kbps"
    virtual std::string oggQualityText() const = 0;  // ComboBox3, e.g. "3 (default quality)"

    // Output location, name and merge.
    virtual std::string suffix() const = 0;           // Edit3
    virtual bool sameDirectory() const = 0;           // CheckBox2
    virtual std::string outputDirectory() const = 0;  // ComboBox5 text, used as typed
    virtual bool folderPerFile() const = 0;           // CheckBox5, checked and enabled
    virtual bool merge() const = 0;                   // CheckBox1
    virtual int mergeGap() const = 0;                 // SpinEdit3, 0 to 20
};

}  // namespace engine
