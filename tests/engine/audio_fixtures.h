// Synthesised audio for the tests: tones written and read back through libsndfile.
#pragma once

#include <filesystem>
#include <string>

namespace enginetest {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes `seconds` of a sine at `hz` (amplitude `level`) as 16-bit WAV, or in the
// format libsndfile's `format` names. Fails the test (and returns false) on error.
bool writeTone(const std::string& path, double seconds, int rate = 44100, int channels = 2, double hz = 440,
               double level = 0.3, int format = 0);

struct ReadBack {
    bool ok = false;
    int rate = 0;
    int channels = 0;
    long long frames = 0;
    int major = 0;          // SF_FORMAT_TYPEMASK part
    double peak = 0;        // of all samples, 0..1
    double peakRight = 0;   // of the second channel when there is one
    double seconds() const { return rate ? static_cast<double>(frames) / rate : 0; }
};
// Reads a file back with libsndfile; ok false when it does not open.
ReadBack readBack(const std::string& path);

}  // namespace enginetest
