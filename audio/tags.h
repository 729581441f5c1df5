// SPDX-License-Identifier: GPL-3.0-or-later
// A source's tags (text fields and embedded pictures) carried into an output of another
// container: read once from the source, written into the finished output file.
#pragma once

#include "audio/audio.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace audio {

struct TagPicture {
    std::string mimeType;  // e.g. "image/jpeg"
    std::string description;
    int type = 3;            // the ID3v2/FLAC picture type; 3 is the front cover
    std::vector<char> data;  // the image file's bytes, as embedded
};

struct TrackTags {
    // Format-neutral field names ("TITLE", "ARTIST", "TRACKNUMBER", ...) with their values.
    std::vector<std::pair<std::string, std::vector<std::string>>> fields;
    std::vector<TagPicture> pictures;
    bool empty() const { return fields.empty() && pictures.empty(); }
};

// The fields worth carrying and their order: title, artist, album, album artist, track,
// disc, date, genre, comment, composer, BPM, key, ISRC.
const std::vector<std::string>& carriedTagFields();

// What a whole album shares of `tags`: album, album artist, date, genre, disc and the
// pictures, without the track's own title, artist or number.
TrackTags albumTags(const TrackTags& tags);

// The tags of the audio file at `path`. A file without tags gives empty tags; parts
// that are damaged (a picture that is no image, a field too long to be text) are left
// out and described in `notes`, one line each.
TrackTags readTags(const std::string& path, std::vector<std::string>& notes);

// The tempo the file at `path` is tagged with, in beats per minute (ID3 TBPM, a Vorbis or
// RIFF "BPM" field, MP4 tmpo): nothing when it has none, or none that reads as a number
// above 0.
std::optional<double> readTempoTag(const std::string& path);

// Writes `tags` into the complete `format` file open for reading and writing on
// `descriptor`, whatever its name is meanwhile (the descriptor stays open, its position
// moved): ID3v2 for MP3
// and AIFF, Vorbis comments with pictures for Ogg, ID3v2 and LIST/INFO for WAV. False with
// `reason` set when the file cannot be tagged.
bool writeTags(int descriptor, EncoderFormat format, const TrackTags& tags, std::string& reason);
// The same for the file at `path`.
bool writeTags(const std::string& path, EncoderFormat format, const TrackTags& tags, std::string& reason);

}  // namespace audio
