// SPDX-License-Identifier: GPL-3.0-or-later
// Tags through TagLib: fields by TagLib's format-neutral property names, pictures per
// container (ID3v2 APIC frames, FLAC picture blocks, Vorbis METADATA_BLOCK_PICTURE).
#include "audio/tags.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace audio {

namespace {

// Longer than any real title or comment; a frame this long is taken for damage.
constexpr std::size_t longestField = 16 * 1024;

// Judges picture data by its leading bytes alone: JPEG, PNG, GIF, BMP and WebP pass. Nothing after
// the signature is decoded, so a picture cut off further on still counts as an image.
bool looksLikeImage(const std::vector<char>& data) {
    const auto startsWith = [&](const char* magic, std::size_t size, std::size_t at = 0) {
        // The size is tested first so that memcmp never reads past the end. The WebP test looks
        // for four bytes at offset 8 and so needs at least 12 bytes; empty data fails every test.
        return data.size() >= at + size && std::memcmp(data.data() + at, magic, size) == 0;
    };
    return startsWith("\xFF\xD8\xFF", 3) || startsWith("\x89PNG\r\n\x1A\n", 8) || startsWith("GIF8", 4)
        || startsWith("BM", 2) || (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8));
}

// Text that readers could show: no control characters but tab and line breaks.
bool looksLikeText(const std::string& text) {
    // This counts UTF-8 bytes, not characters: 16384 bytes still pass, 16385 do not.
    if (text.size() > longestField) return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 characters are negative and would
        // compare as less than 0x20. Without the cast, a title with an "é" in it would be taken
        // for damage.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}

// Copies the bytes and turns both strings into UTF-8, so the result stays valid after the TagLib
// file it came from is gone.
TagPicture pictureOf(const TagLib::String& mime, const TagLib::String& description, int type,
                     const TagLib::ByteVector& data) {
    return TagPicture {mime.to8Bit(true), description.to8Bit(true), type, std::vector<char>(data.begin(), data.end())};
}

std::vector<TagPicture> id3Pictures(TagLib::ID3v2::Tag* tag) {
    std::vector<TagPicture> pictures;
    if (tag == nullptr) return pictures;
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        // A frame listed under this id but of another class gives null here and is skipped.
        if (auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            pictures.push_back(pictureOf(apic->mimeType(), apic->description(), apic->type(), apic->picture()));
    }
    return pictures;
}

std::vector<TagPicture> flacPictures(const TagLib::List<TagLib::FLAC::Picture*>& list) {
    std::vector<TagPicture> pictures;
    for (const TagLib::FLAC::Picture* p : list)
        pictures.push_back(pictureOf(p->mimeType(), p->description(), p->type(), p->data()));
    return pictures;
}

// Picks the way to the pictures by the file object's runtime class. Any other container, MP4 for
// one, gives an empty list, while readTags() still reads its text fields.
std::vector<TagPicture> picturesOf(TagLib::File* file) {
    // Called without an argument, ID3v2Tag() creates nothing and may return null, which
    // id3Pictures() takes as no pictures.
    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(file)) return id3Pictures(mp3->ID3v2Tag());
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
        return wav->hasID3v2Tag() ? id3Pictures(wav->ID3v2Tag()) : std::vector<TagPicture> {};
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return id3Pictures(aiff->tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) return flacPictures(flac->pictureList());
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file))
        return flacPictures(vorbis->tag()->pictureList());
    return {};
}

// Turns the fields into TagLib's map, with all values of a field in one list under its name, so
// two artists stay two values. The strings must be UTF-8: without the explicit encoding TagLib
// would read them as Latin-1.
TagLib::PropertyMap propertiesOf(const TrackTags& tags) {
    TagLib::PropertyMap map;
    for (const auto& [name, values] : tags.fields) {
        TagLib::StringList list;
        for (const std::string& value : values)
            list.append(TagLib::String(value, TagLib::String::UTF8));
        map.insert(TagLib::String(name, TagLib::String::UTF8), list);
    }
    return map;
}

// Adds to whatever pictures the tag already holds and replaces none. The tag must not be null.
void addId3Pictures(TagLib::ID3v2::Tag* tag, const std::vector<TagPicture>& pictures) {
    for (const TagPicture& picture : pictures) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;  // owned by the tag
        frame->setMimeType(TagLib::String(picture.mimeType, TagLib::String::UTF8));
        frame->setDescription(TagLib::String(picture.description, TagLib::String::UTF8));
        // ID3v2 and FLAC number their picture types alike, so the number passes through unchanged:
        // a front cover, 3, read from a FLAC file is still 3 in an MP3.
        frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(picture.type));
        frame->setPicture(TagLib::ByteVector(picture.data.data(), static_cast<unsigned>(picture.data.size())));
        tag->addFrame(frame);
    }
}

// The counterpart of addId3Pictures() for Ogg. The comment takes a FLAC picture block and does the
// text encoding itself, so the raw image bytes go in here.
void addVorbisPictures(TagLib::Ogg::XiphComment* tag, const std::vector<TagPicture>& pictures) {
    for (const TagPicture& picture : pictures) {
        auto* block = new TagLib::FLAC::Picture;  // owned by the tag
        block->setMimeType(TagLib::String(picture.mimeType, TagLib::String::UTF8));
        block->setDescription(TagLib::String(picture.description, TagLib::String::UTF8));
        block->setType(static_cast<TagLib::FLAC::Picture::Type>(picture.type));
        block->setData(TagLib::ByteVector(picture.data.data(), static_cast<unsigned>(picture.data.size())));
        tag->addPicture(block);
    }
}

}  // namespace

// The names readTags() looks for; a property not listed here is dropped on reading. The order
// counts too, as TrackTags gets its fields in this order. The list is built once, so the reference
// stays valid between calls.
const std::vector<std::string>& carriedTagFields() {
    static const std::vector<std::string> fields {"TITLE",      "ARTIST",     "ALBUM", "ALBUMARTIST", "TRACKNUMBER",
                                                  "DISCNUMBER", "DATE",       "GENRE", "COMMENT",     "COMPOSER",
                                                  "BPM",        "INITIALKEY", "ISRC"};
    return fields;
}

// Keeps the fields that can hold for a whole album, in their given order, and every picture.
// TITLE, ARTIST and TRACKNUMBER, for example, are left out.
TrackTags albumTags(const TrackTags& tags) {
    static const std::vector<std::string> shared {"ALBUM", "ALBUMARTIST", "DATE", "GENRE", "DISCNUMBER"};
    TrackTags album;
    for (const auto& entry : tags.fields)
        if (std::find(shared.begin(), shared.end(), entry.first) != shared.end()) album.fields.push_back(entry);
    album.pictures = tags.pictures;
    return album;
}

// Damage never fails the read: each bad value or picture is left out and adds one line to `notes`,
// whose earlier lines stay.
TrackTags readTags(const std::string& path, std::vector<std::string>& notes) {
    TrackTags tags;
    // False skips the audio properties (length, bitrate), which are not needed for tags.
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull()) return tags;  // a container TagLib does not know carries no tags it could read
    const TagLib::PropertyMap properties = ref.file()->properties();
    for (const std::string& name : carriedTagFields()) {
        const auto found = properties.find(TagLib::String(name));
        if (found == properties.end()) continue;
        std::vector<std::string> values;
        for (const TagLib::String& value : found->second) {
            std::string text = value.to8Bit(true);
            // Values are judged one by one: an ARTIST with one good and one damaged value keeps
            // the good one and adds one note.
            if (looksLikeText(text))
                values.push_back(std::move(text));
            else
                notes.push_back(path + ": damaged " + name + " tag skipped");
        }
        // A field whose values were all damaged is left out, so none is stored with an empty list.
        if (!values.empty()) tags.fields.emplace_back(name, std::move(values));
    }
    for (TagPicture& picture : picturesOf(ref.file())) {
        if (looksLikeImage(picture.data))
            tags.pictures.push_back(std::move(picture));
        else
            notes.push_back(path + ": damaged picture tag skipped (" + std::to_string(picture.data.size())
                            + " bytes that are no image)");
    }
    return tags;
}

// Returns the tempo only when the file opens, has a BPM property and its first value starts with a
// positive, finite number. Further values are not looked at.
std::optional<double> readTempoTag(const std::string& path) {
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull()) return std::nullopt;
    const TagLib::PropertyMap properties = ref.file()->properties();
    const auto found = properties.find("BPM");
    if (found == properties.end() || found->second.isEmpty()) return std::nullopt;
    const std::string text = found->second.front().to8Bit(true);
    double bpm = 0;
    const char* end = text.data() + text.size();
    // from_chars reads a point as the decimal sign whatever the locale, but skips no leading space
    // and accepts no plus sign, so " 128" gives no tempo. It does accept "inf" and "nan", hence
    // the isfinite test; zero and negative numbers fail the last one.
    const auto [stop, error] = std::from_chars(text.data(), end, bpm);
    // "128", "87.5"; text after the number ("128 BPM") is taken as a unit.
    if (error != std::errc() || stop == text.data() || !std::isfinite(bpm) || !(bpm > 0)) return std::nullopt;
    return bpm;
}

// Writes the tags into a finished output through an open, seekable descriptor that allows reading
// and writing. `reason` is set only when the result is false.
bool writeTags(int descriptor, EncoderFormat format, const TrackTags& tags, std::string& reason) {
    if (tags.empty()) return true;
    // The stream closes its own copy of the descriptor; the caller's stays open. The
    // stream must start at the file's beginning: from elsewhere it misjudges the length.
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    // A duplicate shares its file offset with the original, so this seek moves the caller's
    // position as well.
    if (copy < 0 || ::lseek(copy, 0, SEEK_SET) != 0) {
        if (copy >= 0) ::close(copy);
        reason = "its tags cannot be written";
        return false;
    }
    TagLib::FileStream stream(copy, false);
    if (!stream.isOpen() || stream.readOnly()) {
        // A stream that did not open has not taken over the copy, so it is closed here. One that
        // opened read-only closes it in its destructor, and a second close could hit a descriptor
        // reused elsewhere.
        if (!stream.isOpen()) ::close(copy);
        reason = "its tags cannot be written";
        return false;
    }
    const TagLib::PropertyMap properties = propertiesOf(tags);
    // Two flags keep two failures apart for `reason`: a file TagLib cannot parse, and one it
    // parsed but could not save.
    bool saved = false;
    bool valid = false;
    // Each file object works on `stream` without owning it and lives inside its case's braces, so
    // it is gone before the stream is. What setProperties() returns, the fields a tag cannot hold,
    // is not looked at: such fields do not fail the write.
    switch (format) {
    case EncoderFormat::mp3: {
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!(valid = file.isValid())) break;
        // True creates the tag when the file has none, so the pointer is not null.
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setProperties(properties);
        addId3Pictures(tag, tags.pictures);
        // Leaves ID3v2.4 as the only tag: others in the file are stripped, and nothing is copied
        // into an ID3v1 tag.
        saved = file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate);
        break;
    }
    case EncoderFormat::ogg: {
        TagLib::Ogg::Vorbis::File file(&stream, false);
        if (!(valid = file.isValid())) break;
        file.tag()->setProperties(properties);
        addVorbisPictures(file.tag(), tags.pictures);
        saved = file.save();
        break;
    }
    case EncoderFormat::wav: {
        TagLib::RIFF::WAV::File file(&stream, false);
        if (!(valid = file.isValid())) break;
        file.ID3v2Tag()->setProperties(properties);
        addId3Pictures(file.ID3v2Tag(), tags.pictures);
        // A WAV gets its text fields twice, in the ID3v2 chunk and in the INFO list, for readers
        // that know only one of them. Pictures go into ID3v2 alone.
        file.InfoTag()->setProperties(properties);
        saved = file.save(TagLib::RIFF::WAV::File::AllTags);
        break;
    }
    case EncoderFormat::aiff: {
        TagLib::RIFF::AIFF::File file(&stream, false);
        if (!(valid = file.isValid())) break;
        file.tag()->setProperties(properties);
        addId3Pictures(file.tag(), tags.pictures);
        saved = file.save();
        break;
    }
    case EncoderFormat::rf64:
        break;  // files the program reads back itself carry no tags
    }
    if (!valid)
        reason = "the output cannot be read back to add its tags";
    else if (!saved)
        reason = "its tags cannot be written";
    return valid && saved;
}

// The same by path. The empty case returns before the file is opened; the open has no O_CREAT, so
// a missing output is an error and is not made anew.
bool writeTags(const std::string& path, EncoderFormat format, const TrackTags& tags, std::string& reason) {
    if (tags.empty()) return true;
    const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) {
        reason = "the output cannot be read back to add its tags";
        return false;
    }
    const bool written = writeTags(file, format, tags, reason);
    ::close(file);
    // The other overload closed only its own duplicate, so the descriptor opened here is closed
    // here, whether or not the tags were written.
    return written;
}

}  // namespace audio
