// SPDX-License-Identifier: GPL-3.0-or-later
// How the engine reaches the user while it works: messages, the audio error box,
// per-file progress, and a chance for the user interface to handle its events.
// The window shows boxes and bars, the command line prints, tests record.
#pragma once

#include <string>

namespace engine {

// The one wording of a file that could not be written: "cannot write <path>: <reason>".
inline std::string cannotWriteText(const std::string& path, const std::string& reason) {
    return "cannot write " + path + ": " + reason;
}

class RenderFeedback {
public:
    virtual ~RenderFeedback() = default;

    // A plain message with an OK button, e.g. "Please choose a watermark file".
    virtual void message(const std::string& text) = 0;
    // The audio library's error box: "Unhandled Error!\n\rError Code: %d\n\rError Message: %s".
    virtual void errorBox(const std::string& text, int errorCode) = 0;
    // The output path of the file being rendered (shown under "Destination file:").
    virtual void destination(const std::string& path) = 0;
    // Progress of the current file, 0 to 100 (may run past 100 while a watermark tail plays).
    virtual void fileProgress(int percent) = 0;
    // The same in seconds: `done` of the source's `length` (done may pass length while a
    // tail plays). After every block, beside fileProgress: keep it cheap.
    virtual void filePosition(double done, double length) { (void)done, (void)length; }
    // Called once per block of audio: repaint, let Cancel be clicked.
    virtual void processEvents() = 0;
    // An output that could not be written; the file is not kept. By default a message.
    virtual void outputError(const std::string& path, const std::string& reason) {
        message(cannotWriteText(path, reason));
    }
    // A merge has begun ("Merging files").
    virtual void mergeBegun() { }
    // The merge is estimated to be writing file `index` (from 0) of `count`, which goes
    // by the name `name`, into `output`. Called when the estimate moves to a new file.
    virtual void mergeEstimate(int index, int count, const std::string& name, const std::string& output) {
        (void)index, (void)count, (void)name, (void)output;
    }
};

// The error box's text for `text` and the audio library's `errorCode`; the \n\r pair is
// the box's own line break, kept as the program always wrote it.
inline std::string errorBoxText(const std::string& text, int errorCode) {
    return "Unhandled Error!\n\rError Code: " + std::to_string(errorCode) + "\n\rError Message: " + text;
}

}  // namespace engine
