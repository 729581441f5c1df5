// SPDX-License-Identifier: GPL-3.0-or-later
// Tags carried from sources into outputs: fields across containers read back with
// TagLib, pictures byte for byte, damaged frames skipped with a note, --no-tags.
#include "audio/tags.h"
#include "engine/render_run.h"
#include "file_render_fixture.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <random>

namespace {

using namespace engine;
using testing_support::Format;
using testing_support::writeTone;
namespace fs = std::filesystem;

// For tagging a file directly with writeTags. WAV leaves the switch for the shared return at the
// end. FLAC ends there too, but marks the test as failed first; ADD_FAILURE does not return, so it
// can stand in a function that gives a value.
audio::EncoderFormat encoderFormat(Format format) {
    switch (format) {
    case Format::mp3:
        return audio::EncoderFormat::mp3;
    case Format::ogg:
        return audio::EncoderFormat::ogg;
    case Format::aiff:
        return audio::EncoderFormat::aiff;
    case Format::wav:
        break;
    case Format::flac:  // a source format only: nothing writes FLAC
        ADD_FAILURE() << "no output format for FLAC";
        break;
    }
    return audio::EncoderFormat::wav;
}

// The same mapping for the render settings, which have an enum of their own. The two must agree on
// each format, or a test would tag one kind of file and expect another.
OutputFormat outputFormat(Format format) {
    switch (format) {
    case Format::mp3:
        return OutputFormat::mp3;
    case Format::ogg:
        return OutputFormat::ogg;
    case Format::aiff:
        return OutputFormat::aiff;
    case Format::wav:
        break;
    case Format::flac:  // a source format only: nothing writes FLAC
        ADD_FAILURE() << "no output format for FLAC";
        break;
    }
    return OutputFormat::wav;
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run and a failure can be repeated. The cast keeps the low eight bits of each number.
std::vector<char> randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<char> bytes(size);
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

// A small PNG's first bytes and some body: enough to be taken for an image.
std::vector<char> pngBytes() {
    std::vector<char> bytes {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    // The fixed seed makes each call return the same 3008 bytes, so pictures from separate calls
    // are equal unless a test changes one.
    const auto body = randomBytes(3000, 7);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Reads through TagLib's property map and not through audio::readTags, so a mistake shared by our
// reader and writer cannot hide. The false skips the audio properties. A missing field gives an
// empty string and several values are joined with ";". A file that does not open gives
// "<unreadable>", which keeps it apart from a missing field where a test expects "".
std::string field(const fs::path& path, const char* name) {
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull()) return "<unreadable>";
    return ref.file()->properties()[name].toString(";").to8Bit(true);
}

struct TagsFixture : enginetest::FileRenderFixture {
    TagsFixture() : FileRenderFixture(5) { }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadWatermark(0.5, 44100, 2)); }

    // Changes only the output format, so whatever else a test has put in settings, such as
    // copyTags, holds for the render. The channels, the rate and the encoder options are derived
    // again because the format may differ from the last call's. Returns the last created file, or
    // an empty path when there is none; a failed render is recorded but does not stop the caller.
    fs::path render(const fs::path& source, Format to) {
        settings.outputFormat = outputFormat(to);
        fileRender.setSettings(settings);
        fileRender.deriveOutputChannels();
        fileRender.deriveOutputRate();
        fileRender.encoder().deriveMp3Options();
        fileRender.encoder().deriveOggOptions();
        EXPECT_EQ(fileRender.renderFile(source), RenderOutcome::rendered);
        return fileRender.context().createdFiles().empty() ? fs::path()
                                                           : fs::path(fileRender.context().createdFiles().back());
    }
};

TEST_F(TagsFixture, FieldsAndPicturesCrossEveryContainer) {
    audio::TrackTags tags;
    // The accented title and the long dash check that text outside ASCII survives, and "3/12" and
    // "1/2" that the totals stay with their numbers.
    tags.fields = {{"TITLE", {"Nuit blanche — été"}},
                   {"ARTIST", {"The Artist"}},
                   {"ALBUM", {"An Album"}},
                   {"ALBUMARTIST", {"Various"}},
                   {"TRACKNUMBER", {"3/12"}},
                   {"DISCNUMBER", {"1/2"}},
                   {"DATE", {"2021"}},
                   {"GENRE", {"Ambient"}},
                   {"COMPOSER", {"A Composer"}},
                   {"BPM", {"120"}},
                   {"ISRC", {"USRC17607839"}}};
    // Picture type 3 is the front cover in ID3v2; the number has to come back along with the
    // bytes.
    tags.pictures.push_back({"image/png", "front", 3, pngBytes()});

    // Each of the four output formats is a target at least once, and MP3 is the source three
    // times.
    const std::pair<Format, Format> pairs[] = {
        {Format::mp3, Format::ogg},  {Format::ogg, Format::mp3}, {Format::wav, Format::mp3},
        {Format::mp3, Format::aiff}, {Format::mp3, Format::wav},
    };
    for (const auto& [from, to] : pairs) {
        // Indexed by the value of Format, so the order here must follow that enum. A wrong order
        // would give the source an extension that does not match its contents.
        const char* names[] = {"wav", "aiff", "mp3", "ogg"};
        SCOPED_TRACE(std::string(names[static_cast<int>(from)]) + " to " + names[static_cast<int>(to)]);
        const fs::path source = dir / (std::string("song.") + names[static_cast<int>(from)]);
        ASSERT_TRUE(writeTone(source, 1.5, 44100, 2, 300, 0.2, from));
        std::string reason;
        ASSERT_TRUE(audio::writeTags(source, encoderFormat(from), tags, reason)) << reason;

        const fs::path out = render(source, to);
        ASSERT_FALSE(out.empty());
        for (const auto& [name, values] : tags.fields)
            EXPECT_EQ(field(out, name.c_str()), values.front()) << name;
        // The fields were checked through TagLib; the pictures are read with our own reader, which
        // must also have nothing to complain about.
        std::vector<std::string> notes;
        const audio::TrackTags back = audio::readTags(out, notes);
        EXPECT_TRUE(notes.empty());
        ASSERT_EQ(back.pictures.size(), 1u);
        EXPECT_EQ(back.pictures[0].data, tags.pictures[0].data);
        EXPECT_EQ(back.pictures[0].mimeType, "image/png");
        EXPECT_EQ(back.pictures[0].type, 3);
        // Three of the pairs use song.mp3, so the source goes before the next pair writes its own.
        fs::remove(source);
    }
}

TEST_F(TagsFixture, SourceWithoutTagsGivesOutputWithoutTags) {
    const fs::path source = dir / "plain.mp3";
    ASSERT_TRUE(writeTone(source, 1.0, 44100, 2, 300, 0.2, Format::mp3));
    const fs::path out = render(source, Format::ogg);
    std::vector<std::string> notes;
    // Nothing may be made up for the output, and a source without tags is no reason for a message
    // either.
    EXPECT_TRUE(audio::readTags(out, notes).empty());
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(feedback.messages.empty());
}

TEST_F(TagsFixture, NoTagsSettingLeavesThemBehind) {
    const fs::path source = dir / "song.mp3";
    ASSERT_TRUE(writeTone(source, 1.0, 44100, 2, 300, 0.2, Format::mp3));
    std::string reason;
    ASSERT_TRUE(audio::writeTags(source, audio::EncoderFormat::mp3, {{{"TITLE", {"T"}}}, {}}, reason));
    settings.copyTags = false;
    fileRender.setSettings(settings);
    // The source does have a title, so the empty string means it was left out; an output that
    // could not be opened would read "<unreadable>".
    EXPECT_EQ(field(render(source, Format::mp3), "TITLE"), "");
}

// A run's feedback that only keeps its messages.
struct QuietRunFeedback : engine::RunFeedback {
    // Error boxes, messages and output errors end up in one list, in the order they come; the
    // errors carry the file they belong to in front.
    std::vector<std::string> said;
    void fileBegun(int, int, int, const std::string&) override { }
    void errorBox(int, const std::string& source, const std::string& text, int) override {
        said.push_back(source + ": " + text);
    }
    void message(int, const std::string& text) override { said.push_back(text); }
    void outputError(int, const std::string& path, const std::string& reason) override {
        said.push_back(path + ": " + reason);
    }
    void destination(int, const std::string&) override { }
    void fileProgress(int, int) override { }
};

TEST_F(TagsFixture, MergedFileTakesTheFirstSourcesAlbumTags) {
    audio::TrackTags first;
    first.fields = {{"TITLE", {"One"}},        {"ARTIST", {"Singer"}}, {"ALBUM", {"First Album"}},
                    {"ALBUMARTIST", {"Band"}}, {"GENRE", {"Folk"}},    {"DATE", {"1999"}}};
    first.pictures.push_back({"image/png", "front", 3, pngBytes()});
    audio::TrackTags second;
    second.fields = {{"TITLE", {"Two"}}, {"ALBUM", {"Second Album"}}, {"GENRE", {"Jazz"}}};
    second.pictures.push_back({"image/png", "front", 3, pngBytes()});
    // One flipped bit in the last byte keeps the size but makes the second picture differ from the
    // first, so comparing the data shows which source the merged file took its picture from.
    second.pictures.back().data.back() ^= 1;
    const std::string sources[] = {dir / "a.wav", dir / "b.wav"};
    std::string reason;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(writeTone(sources[i], 2.0, 44100, 2, 300, 0.2));
        ASSERT_TRUE(audio::writeTags(sources[i], audio::EncoderFormat::wav, i == 0 ? first : second, reason)) << reason;
    }
    settings.merge = true;
    settings.outputFormat = OutputFormat::mp3;
    fileRender.setSettings(settings);
    // Sources joined as they are, and watermarked first (the merge then gets intermediates).
    for (const bool watermark : {false, true}) {
        SCOPED_TRACE(watermark ? "watermarked" : "joined as they are");
        settings.insertWatermark = watermark;
        fileRender.setSettings(settings);
        QuietRunFeedback said;
        // A run works from the settings it is given here and not from the fixture's fileRender, so
        // each pass builds a new one after insertWatermark has changed.
        engine::RenderRun runner(settings, said, {});
        const engine::RunResult result = runner.run({sources[0], sources[1]});
        ASSERT_EQ(result.merge.outcome, RenderOutcome::rendered);
        const fs::path merged = result.merge.output;
        EXPECT_EQ(field(merged, "ALBUM"), "First Album");
        EXPECT_EQ(field(merged, "ALBUMARTIST"), "Band");
        EXPECT_EQ(field(merged, "GENRE"), "Folk");
        EXPECT_EQ(field(merged, "DATE"), "1999");
        EXPECT_EQ(field(merged, "TITLE"), "");  // one track's, not the whole file's
        EXPECT_EQ(field(merged, "ARTIST"), "");
        std::vector<std::string> notes;
        const audio::TrackTags back = audio::readTags(merged, notes);
        // Exactly one picture: the second source's must not be added next to the first's.
        ASSERT_EQ(back.pictures.size(), 1u);
        EXPECT_EQ(back.pictures[0].data, first.pictures[0].data);
        // Clears the way for the second pass, which must not meet the first pass's output in the
        // folder.
        fs::remove(merged);
    }
}

// An ID3v2.3 frame: its id, a 32-bit big-endian size, no flags, then the body.
void appendFrame(std::vector<char>& tag, const char* id, const std::vector<char>& body) {
    // Takes exactly four characters of the id, without the string's closing zero. The size that
    // follows counts the body alone and uses all eight bits of each byte: 102400 is written as 00
    // 01 90 00.
    tag.insert(tag.end(), id, id + 4);
    for (int shift : {24, 16, 8, 0})
        tag.push_back(static_cast<char>((body.size() >> shift) & 0xFF));
    // The two flag bytes, both clear.
    tag.insert(tag.end(), {0, 0});
    tag.insert(tag.end(), body.begin(), body.end());
}

TEST_F(TagsFixture, GarbageFrameIsSkippedWithANoteAndTheRestKept) {
    const fs::path source = dir / "damaged.mp3";
    ASSERT_TRUE(writeTone(source, 1.5, 44100, 2, 300, 0.2, Format::mp3));
    std::vector<char> frames;
    // The leading zero byte of a text frame names its encoding, Latin-1; the title is the four
    // letters after it.
    appendFrame(frames, "TIT2", {'\0', 'K', 'e', 'p', 't'});
    // The ids and sizes are right and only the bodies are noise, so a reader can step from frame
    // to frame and has to judge each one by its contents.
    appendFrame(frames, "APIC", randomBytes(100 * 1024, 11));
    appendFrame(frames, "COMM", randomBytes(100 * 1024, 12));
    // The tag header: the mark, version 2.3 with revision 0, and no flags. Its size comes next.
    std::vector<char> tag {'I', 'D', '3', 3, 0, 0};
    // Unlike a frame's size, the tag's uses seven bits a byte, so that no byte has its top bit
    // set. It leaves out the ten-byte header. The three frames take 15 + 102410 + 102410 = 204835
    // bytes, which gives 0, 12, 64, 35.
    for (int shift : {21, 14, 7, 0})
        tag.push_back(static_cast<char>((frames.size() >> shift) & 0x7F));
    tag.insert(tag.end(), frames.begin(), frames.end());
    auto audioBytes = testing_support::readBytes(source);
    // The tag is built from char while the file helpers work in std::byte, so its bytes are viewed
    // as that type and copied. The audio goes behind them, as an ID3v2 tag is looked for at the
    // start of an MP3.
    std::vector<std::byte> file(reinterpret_cast<const std::byte*>(tag.data()),
                                reinterpret_cast<const std::byte*>(tag.data() + tag.size()));
    file.insert(file.end(), audioBytes.begin(), audioBytes.end());
    testing_support::writeBytes(source, file);

    const fs::path out = render(source, Format::mp3);
    ASSERT_FALSE(out.empty());
    // The one whole frame must come through although the two others in the same tag are unusable.
    EXPECT_EQ(field(out, "TITLE"), "Kept");
    EXPECT_EQ(field(out, "COMMENT"), "");
    std::vector<std::string> notes;
    EXPECT_TRUE(audio::readTags(out, notes).pictures.empty());
    // The garbage comment is dropped by TagLib itself or by the text check; the picture
    // is found out by its bytes.
    ASSERT_FALSE(feedback.messages.empty());
    // Looks at the last message only, as the garbage comment may or may not have caused one before
    // it.
    EXPECT_NE(feedback.messages.back().find("damaged picture tag skipped"), std::string::npos)
        << feedback.messages.back();
}

}  // namespace
