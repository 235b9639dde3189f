#include "engine/audio/sound_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {
namespace {

// Builds the value byte by byte, so the host's byte order does not matter: 44 AC 00 00 (hex) gives
// 44100. Each byte is widened before its shift to keep the top one out of a signed int.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint64_t le64(const std::uint8_t* p) { return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32); }

// A tag that would run past the end compares as false instead of being read.
bool tagIs(const std::vector<std::uint8_t>& b, size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

SoundFileInfo fail(const char* format, const std::string& why) {
    SoundFileInfo info;
    info.format = format;
    info.error = why;
    return info;
}

}  // namespace

SoundFileInfo parseWav(const std::vector<std::uint8_t>& b) {
    if (b.size() < 12 || !tagIs(b, 0, "RIFF") || !tagIs(b, 8, "WAVE")) return fail("wav", "not a RIFF/WAVE file");
    SoundFileInfo info;
    info.format = "wav";
    bool haveFmt = false, haveData = false;
    unsigned blockAlign = 0;
    std::uint64_t dataBytes = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::uint32_t size = le32(b.data() + at + 4);
        size_t body = at + 8;
        // The loop condition guarantees the 8 header bytes, so this cannot go below zero.
        size_t present = b.size() - body;
        if (tagIs(b, at, "fmt ")) {
            // The last field read below ends at byte 16 of the chunk.
            if (size < 16 || present < 16) return fail("wav", "fmt chunk too short");
            const std::uint8_t* f = b.data() + body;
            info.channels = le16(f + 2);
            info.sampleRate = static_cast<int>(le32(f + 4));
            blockAlign = le16(f + 12);
            info.bitsPerSample = le16(f + 14);
            haveFmt = true;
        } else if (tagIs(b, at, "data")) {
            // A chunk claiming 1000 bytes with 400 left in the file counts as 400.
            dataBytes = size < present ? size : present;
            haveData = true;
            // If the samples come before the format, the search goes on, as the format is still
            // needed.
            if (haveFmt) break;  // nothing after the samples matters
        }
        // Chunks are padded to an even size.
        std::uint64_t next = std::uint64_t(body) + size + (size & 1u);
        // The sum is 64-bit so that a huge claimed size cannot wrap around. A chunk of 5 bytes
        // advances by 6.
        if (next > b.size()) break;
        at = static_cast<size_t>(next);
    }
    if (!haveFmt) return fail("wav", "no fmt chunk");
    if (!haveData) return fail("wav", "no data chunk");
    if (info.channels <= 0 || info.sampleRate <= 0 || blockAlign == 0)
        return fail("wav", "fmt chunk has a zero channel count, rate or block size");
    // A block is one sample for every channel. For 16-bit stereo it is 4 bytes, so 176400 bytes
    // are 44100 frames, or one second at 44100 Hz.
    info.frames = dataBytes / blockAlign;
    info.seconds = double(info.frames) / info.sampleRate;
    info.valid = true;
    return info;
}

SoundFileInfo parseOggVorbis(const std::vector<std::uint8_t>& b) {
    // Page header: "OggS", version, type, granule (8), serial (4), sequence (4),
    // checksum (4), segment count, segment table; then the page body.
    constexpr size_t kHeader = 27;
    if (b.size() < kHeader || !tagIs(b, 0, "OggS")) return fail("ogg", "not an Ogg file");
    // The segment table has one byte per segment: with one segment the page body starts at 28.
    size_t segs = b[26];
    size_t body = kHeader + segs;
    // The first packet of a Vorbis stream: type 1, "vorbis", version (4),
    // channels (1), sample rate (4).
    if (body + 16 > b.size() || b[body] != 1 || std::memcmp(b.data() + body + 1, "vorbis", 6) != 0)
        return fail("ogg", "not an Ogg Vorbis stream");
    SoundFileInfo info;
    info.format = "ogg";
    // Type, name and version take 1 + 6 + 4 bytes, which puts the channel count at 11 and the rate
    // at 12 to 15. That is why 16 bytes were required above.
    info.channels = b[body + 11];
    info.sampleRate = static_cast<int>(le32(b.data() + body + 12));
    if (info.channels <= 0 || info.sampleRate <= 0) return fail("ogg", "Vorbis header has no channels or rate");
    std::uint32_t serial = le32(b.data() + 14);

    // The last page of the stream carries the total sample count. Search from
    // the end for a page header of the same stream.
    for (size_t at = b.size() - kHeader + 1; at-- > 0;) {
        // The scan starts at the last position where a full header fits, so the fixed offsets
        // below stay inside the buffer. The version test weeds out some chance matches of the tag
        // in audio data.
        if (!tagIs(b, at, "OggS") || b[at + 4] != 0) continue;
        if (le32(b.data() + at + 14) != serial) continue;
        std::uint64_t granule = le64(b.data() + at + 6);
        if (granule == ~std::uint64_t(0)) continue;  // page without a finished packet
        // A position of 88200 at 44100 Hz gives 2 seconds.
        info.frames = granule;
        info.seconds = double(granule) / info.sampleRate;
        info.valid = true;
        return info;
    }
    return fail("ogg", "no page with a sample position");
}

SoundFileInfo parseSoundFile(const std::vector<std::uint8_t>& bytes) {
    if (tagIs(bytes, 0, "RIFF")) return parseWav(bytes);
    if (tagIs(bytes, 0, "OggS")) return parseOggVorbis(bytes);
    return fail("", "unknown sound format");
}

SoundFileInfo readSoundFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return fail("", "cannot be read");
    // One read of the known size: a byte at a time costs milliseconds per clip at start.
    std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
    return parseSoundFile(bytes);
}

}  // namespace eng
