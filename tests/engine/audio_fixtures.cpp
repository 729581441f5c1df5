// Synthesised audio and temporary folders for the engine and command-line tests.
#include "audio_fixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace enginetest {

// Gives each test a scratch folder and writes and measures audio files through libsndfile. The
// process id and a shared atomic counter keep folder names apart between test processes and within
// one. writeTone and readBack both stream blocks of 4096 frames, so memory use does not grow with
// the length of the file.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("sonoglyph-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would otherwise bring its files into
    // this test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away write access to the folder, which would block removal. The
    // error_code overloads report failures without throwing from the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

bool writeTone(const std::string& path, double seconds, int rate, int channels, double hz, double level, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        ADD_FAILURE() << "cannot write " << path << ": " << sf_strerror(nullptr);
        return false;
    }
    const auto frames = static_cast<long long>(std::llround(seconds * rate));
    std::vector<float> block(4096 * channels);
    for (long long done = 0; done < frames;) {
        // The last block is short: 0.5 s at 44100 Hz is 22050 frames, five full blocks and one of
        // 1570.
        const long long n = std::min<long long>(4096, frames - done);
        for (long long f = 0; f < n; ++f) {
            // The phase counts from the start of the file, so the sine runs on unbroken across
            // blocks.
            const float v = static_cast<float>(level * std::sin(2 * std::numbers::pi * hz * (done + f) / rate));
            for (int c = 0; c < channels; ++c) block[f * channels + c] = v;
        }
        sf_writef_float(file, block.data(), n);
        done += n;
    }
    sf_close(file);
    return true;
}

ReadBack readBack(const std::string& path) {
    ReadBack result;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return result;
    result.ok = true;
    result.rate = info.samplerate;
    result.channels = info.channels;
    result.major = info.format & SF_FORMAT_TYPEMASK;
    std::vector<float> block(4096 * info.channels);
    for (sf_count_t n; (n = sf_readf_float(file, block.data(), 4096)) > 0;) {
        result.frames += n;
        for (sf_count_t i = 0; i < n * info.channels; ++i) {
            result.peak = std::max<double>(result.peak, std::fabs(block[i]));
            // Samples are interleaved and each read starts on a whole frame, so remainder 1 is the
            // second channel.
            if (info.channels > 1 && i % info.channels == 1)
                result.peakRight = std::max<double>(result.peakRight, std::fabs(block[i]));
        }
    }
    sf_close(file);
    return result;
}

}  // namespace enginetest
