#pragma once
// Reading what a sound file holds without decoding it: sample rate, channels
// and length. This is what lets a clip report its length headless, with no
// audio device open.
//
// WAV: the RIFF header's "fmt " and "data" chunks. A data chunk that claims
// more bytes than the file holds (a recording cut short, or a streaming
// writer's placeholder size) counts only the bytes present.
// Ogg Vorbis: the identification header gives the sample rate; the granule
// position of the last page is the number of samples per channel.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct SoundFileInfo {
    bool valid = false;
    std::string format;  // "wav" or "ogg"
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;     // wav only
    std::uint64_t frames = 0;  // samples per channel
    double seconds = 0;
    std::string error;  // why it is not valid
};

SoundFileInfo parseWav(const std::vector<std::uint8_t>& bytes);
SoundFileInfo parseOggVorbis(const std::vector<std::uint8_t>& bytes);
// Picks the parser by the file's signature (RIFF/WAVE or OggS).
SoundFileInfo parseSoundFile(const std::vector<std::uint8_t>& bytes);
SoundFileInfo readSoundFile(const std::string& file);

}  // namespace eng
