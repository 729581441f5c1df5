// SPDX-License-Identifier: GPL-3.0-or-later
// The audio library: decoding, mixing, playback and encoding behind 32-bit handles.
//
// Every call is safe from any thread on any handle. A handle is a 32-bit value that
// names a stream or a mixer; 0 means failure. A 0, freed or stale handle passed to
// any call is harmless: the call fails with ErrorCode::badHandle and touches nothing
// (handles carry a generation, so a reused slot never answers to an old handle).
//
// Positions and lengths are 64-bit byte counts in the channel's own format: a
// decoding stream yields 32-bit float samples, a mixer 16-bit integers, so one frame
// is channels * 4 or channels * 2 bytes. Byte counts passed in are rounded down to
// whole frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

namespace detail {
class Mixer;
}

using Handle = std::uint32_t;

enum class ErrorCode : int {
    ok = 0,
    fileNotFound = 1,     // no file at that path, or it cannot be opened for reading
    notAudio = 2,         // not audio, or a format this library does not decode
    corrupt = 3,          // recognised format but damaged or truncated beyond use
    unwritable = 4,       // an output file cannot be created or written
    badHandle = 5,        // 0, freed or stale handle, or a handle of the wrong kind
    noDevice = 6,         // no sound output device could be opened
    notInitialized = 7,   // playback asked for before init()
    badArgument = 8,      // rate, channels, option text or similar out of range
    alreadyAttached = 9,  // the source already belongs to a mixer
    outOfMemory = 10,     // not enough memory to decode, convert, mix or encode
};

// Error code of the last call made on this thread; calls that succeed set ok.
ErrorCode lastError();
// Why the last call made on this thread failed, in the system's words ("Permission
// denied", "not a regular file"), when the system said; empty otherwise.
std::string lastErrorReason();

// The library's version: major in bits 24..31, minor in 16..23, patch in 0..15.
std::uint32_t version();
// The version this header describes; the program compares major and minor.
inline constexpr std::uint32_t headerVersion = 0x01010000;  // 1.1: gain envelopes

// Opens the default output device at `rate` Hz for playing mixers. Decoding,
// decode-only mixers and encoders work without it. False and noDevice on failure.
bool init(int rate);
// Why the last init() could not open the device, in the system's words ("Audio target
// 'x' not available"); empty after one that worked.
std::string deviceFailure();
// Closes the output device; playing mixers stop. Handles stay valid.
void shutdown();

// Raw bytes of an audio file held in memory. Every stream opened from the same
// SharedBytes object shares one decoded copy of its audio.
using SharedBytes = std::shared_ptr<const std::vector<std::byte>>;

// Opens a decoding stream (32-bit float, the file's own rate and channels) over a
// WAV, AIFF, MP3 or Ogg Vorbis file, recognised by content, at a path of any length the
// system takes. Only a regular file is opened: a FIFO or a device is refused unread. 0 on
// failure with fileNotFound (lastErrorReason says why), notAudio, corrupt or outOfMemory.
Handle openFile(const std::filesystem::path& path);
// The same over bytes in memory, decoded whole once for every stream over them. The
// library keeps `bytes` alive while it needs them.
Handle openMemory(const SharedBytes& bytes);

// Frees a stream or a mixer (a mixer's sources are detached, not freed; a running
// encoder is stopped and its file completed). False for 0 or stale handles.
bool freeChannel(Handle channel);

struct ChannelInfo {
    int rate = 0;
    int channels = 0;
    int bytesPerSample = 0;  // 4 for decoding streams, 2 for mixers
    bool isMixer = false;
};
// Format of a stream or mixer. bytesPerSample 0 and badHandle on failure.
ChannelInfo channelInfo(Handle channel);

inline constexpr std::uint64_t invalidLength = ~std::uint64_t {0};
// Whole length in bytes: exact for decoding streams (gapless MP3 included).
// invalidLength for mixers and on failure.
std::uint64_t length(Handle channel);
// Current position in bytes: the next byte a stream yields, or the bytes a mixer has
// produced so far. invalidLength on failure.
std::uint64_t position(Handle channel);
// Moves a decoding stream to `bytes` (rounded down to a whole frame). A stream
// attached to a playing mixer reads on from there at once.
bool setPosition(Handle stream, std::uint64_t bytes);

// Conversions in the channel's own format. Seconds to bytes rounds down to a whole
// frame. -1 / invalidLength and badHandle on failure.
double bytesToSeconds(Handle channel, std::uint64_t bytes);
std::uint64_t secondsToBytes(Handle channel, double seconds);

// The output rates every mixer and encoder takes, in Hz.
inline constexpr int minRate = 8000;
inline constexpr int maxRate = 48000;

// A mixer of 1 or 2 channels at minRate..maxRate Hz yielding 16-bit samples. Decode-only
// mixers are pulled with getData(); playing ones by the output device after play().
enum class MixerMode { decodeOnly, playing };
Handle createMixer(int rate, int channels, MixerMode mode);

// Attaches a decoding stream to a mixer. Sources of another rate or channel count
// are converted (a stream over bytes in memory is converted whole here, once for every
// stream over them: outOfMemory when that does not fit). The source is silent for `startBytes` of mixer output, counted from
// the mixer's current position, then sounds for `lengthBytes` of mixer output (0:
// to its end). With freeAtEnd the library frees the source when it ends.
bool addSource(Handle mixer, Handle source, bool freeAtEnd = false, std::uint64_t startBytes = 0,
               std::uint64_t lengthBytes = 0);
// Detaches a source from its mixer; the source stays open where it was.
bool removeSource(Handle source);

// Pulls up to `bytes` (rounded down to whole frames) from a decoding stream or a
// decode-only mixer. Returns the bytes written: fewer only at the end, 0 once ended,
// -1 on failure (outOfMemory among others). A mixer yields silence where nothing sounds yet and ends when every
// attached source, delayed ones included, has ended. Feeds the mixer's encoder.
std::int64_t getData(Handle channel, void* buffer, std::size_t bytes);

// True while a stream or decode-only mixer has data left, or a playing mixer plays
// (from play() until stop(), free or shutdown; after its sources end it plays silence).
bool isActive(Handle channel);

// Attributes of a source (or a mixer's own output), acting at once, also while playing.
// Volume is linear, 1 unity, clamped to 0..5; pan -1 left..+1 right, clamped. Pan is a
// balance: 0 leaves both sides at unity, +p scales the left by 1-p, -p the right by 1-p;
// a mono mixer ignores it. NaN fails with badArgument.
bool setVolume(Handle channel, float volume);
bool setPan(Handle channel, float pan);
// The volume last set (after clamping). NaN and badHandle on failure.
float volumeOf(Handle channel);

// A point of a source's gain envelope: `gain` (linear, 0 to 5) at `position`, in the
// source's own bytes as position() and setPosition() count them.
struct GainPoint {
    std::uint64_t position = 0;
    float gain = 1.0f;
    bool operator==(const GainPoint&) const = default;
};
// Points in order of position; one list may be shared by many sources.
using GainEnvelope = std::shared_ptr<const std::vector<GainPoint>>;
// Scales a decoding stream, on top of its volume, by the straight lines through `envelope`'s
// points: the first point's gain before it, the last's after it. The mixer reads the envelope
// at each frame's place in the source, so it follows a seek and outlasts a detach; a source
// read at another rate reads it at the matching place. Null or empty: none (the cost and
// the output of a source without one). badArgument for points out of order or a gain that is
// not in 0..5; badHandle for mixers. Acts from the next block, also while playing.
bool setEnvelope(Handle source, GainEnvelope envelope);
bool setEnvelope(Handle source, std::vector<GainPoint> points);

// A mixer's output passes a look-ahead peak limiter from now on: its true peak stays at
// or under `ceilingDb` (dB to full scale, below 0), and samples where no peak is near come
// out as without it; a playing mixer sounds later by the look-ahead. badHandle for streams,
// badArgument for a ceiling that is not a number below 0.
bool setLimiter(Handle mixer, double ceilingDb);

// Playback of a playing mixer through the output device opened by init().
bool play(Handle mixer, bool restart);
bool stop(Handle mixer);

// Holds a mixer still while it lives: the mixer makes no audio (a playing mixer's output
// waits, its buffer playing on), so that several changes made meanwhile, a source moved
// and others attached, all act on the same sample. Keep it short, and do not stop or free
// the mixer while holding it. A 0 or stale handle holds nothing.
class MixerHold {
public:
    explicit MixerHold(Handle mixer);
    ~MixerHold();
    MixerHold(const MixerHold&) = delete;
    MixerHold& operator=(const MixerHold&) = delete;

private:
    std::shared_ptr<detail::Mixer> mixer_;
};

// Encoders on a decode-only mixer: everything getData() yields from now on is
// encoded. WAV and AIFF take 16-bit PCM as the mixer yields it; MP3 takes a constant
// bit rate "-b N" (kbps, one of mp3Bitrates); Ogg Vorbis a quality "-q N" from
// minOggQuality to maxOggQuality. RF64 is 16-bit PCM WAV without WAV's 4 GiB limit, for
// files the program reads back itself (a merge's intermediates); it takes no tags.
enum class EncoderFormat { wav, aiff, mp3, ogg, rf64 };

// The constant bit rates the MP3 encoder writes, in kbps, highest first. At low rates the
// format's own ceiling applies (160 kbps at 16000..24000 Hz, 64 below).
inline constexpr std::array<int, 10> mp3Bitrates {320, 256, 192, 160, 128, 96, 80, 64, 48, 32};
inline constexpr double minOggQuality = -1;
inline constexpr double maxOggQuality = 10;

// Where an encoder writes; one per encoder. Implementations report failure by
// returning false, which makes the encoder stop writing and stopEncoder() fail.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool write(const void* data, std::size_t bytes) = 0;
    virtual bool seek(std::uint64_t offset) = 0;  // absolute, for header rewrites
    virtual bool close() = 0;
};

// Starts an encoder writing to `path` (created or truncated). False with unwritable
// or badArgument when it cannot start; the mixer can still be pulled.
bool startEncoder(Handle mixer, EncoderFormat format, std::string_view options, const std::filesystem::path& path);
bool startEncoder(Handle mixer, EncoderFormat format, std::string_view options, std::unique_ptr<Sink> sink);
// The same into the empty file open for writing at `descriptor`; the encoder writes
// through a duplicate, so the caller still owns `descriptor` and decides the file's fate.
bool startEncoder(Handle mixer, EncoderFormat format, std::string_view options, int descriptor);
// Finishes the file (headers, last frames) and closes it. False when there was no
// encoder or any write failed (then the file is incomplete).
bool stopEncoder(Handle mixer);

}  // namespace audio
