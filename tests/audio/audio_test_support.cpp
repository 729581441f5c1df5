// Test audio made on the spot through libsndfile.
#include "audio_test_support.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace audiotest {

// Makes sound for tests, writes it to files and collects what the audio engine gives back. Samples
// from sine() go through writeAudio() to a file, readBytes() and shareBytes() turn a file into
// shared memory, and the two drain functions pull a handle until it gives nothing more. Samples
// are interleaved throughout: channel c of frame f sits at f * channels + c. TempDir owns a
// directory with a random name, removed with everything in it at the end.
TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("sonoglyph-audio-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<float> sine(std::size_t frames, int channels, int rate, double hz, float amplitude) {
    std::vector<float> out(frames * channels);
    for (std::size_t f = 0; f < frames; ++f) {
        // The phase comes from the frame number, so no rounding error builds up. At 48000 Hz a
        // 1000 Hz tone repeats every 48 frames and peaks at frame 12.
        const float v = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * f / rate));
        for (int c = 0; c < channels; ++c) out[f * channels + c] = v;
    }
    return out;
}

void writeAudio(const std::filesystem::path& path, Format format, int rate, int channels,
                const std::vector<float>& samples) {
    // For writing, libsndfile needs the rate, channels and format filled in before the file is
    // opened.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
        case Format::wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
        case Format::aiff: info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16; break;
        case Format::mp3: info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III; break;
        case Format::ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write test audio " + path.string());
    // In slices: one huge write can bring some of libsndfile's encoders down.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    // Counted in frames, not samples: 10000 frames go out as 4096, 4096 and 1808.
    for (sf_count_t at = 0; at < frames; at += 4096)
        sf_writef_float(file, samples.data() + at * channels, std::min<sf_count_t>(4096, frames - at));
    sf_close(file);
}

void writeWav16(const std::filesystem::path& path, int rate, int channels,
                const std::vector<std::int16_t>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write test audio " + path.string());
    // The count is in frames and rounds down: 7 stereo samples write 3 frames. channels must not
    // be 0.
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

std::vector<std::byte> readBytes(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::byte> out(chars.size());
    std::memcpy(out.data(), chars.data(), chars.size());
    return out;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

audio::SharedBytes shareBytes(std::vector<std::byte> bytes) {
    // The bytes are moved, not copied, and are const from here on, so all holders can read them
    // together.
    return std::make_shared<const std::vector<std::byte>>(std::move(bytes));
}

std::vector<std::int16_t> drainMixer(audio::Handle mixer, std::size_t blockBytes) {
    std::vector<std::int16_t> out;
    // blockBytes must be even: the buffer holds blockBytes / 2 samples of two bytes each.
    std::vector<std::int16_t> block(blockBytes / 2);
    for (;;) {
        const std::int64_t got = audio::getData(mixer, block.data(), blockBytes);
        // An error ends the loop just as the end of the sound does, so a test sees a shorter
        // result. A mixer that keeps giving data never gets here.
        if (got <= 0) break;
        out.insert(out.end(), block.begin(), block.begin() + got / 2);
    }
    return out;
}

std::vector<float> drainStream(audio::Handle stream) {
    std::vector<float> out;
    std::vector<float> block(4096);
    for (;;) {
        // Sizes are in bytes: 4096 floats make 16384, and the answer is divided by 4 again. The
        // stream must deliver float samples.
        const std::int64_t got = audio::getData(stream, block.data(), block.size() * 4);
        if (got <= 0) break;
        out.insert(out.end(), block.begin(), block.begin() + got / 4);
    }
    return out;
}

}  // namespace audiotest

// libsndfile 1.2.0 leaks its Vorbis info when an Ogg file fails to open; that is not
// ours to free, and it would hide our own leaks behind a standing report.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
