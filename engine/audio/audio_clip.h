#pragma once
// Sound clips, loaded by path from the assets folder ("Sound/click",
// "Audio/song1"); a path without an extension tries .wav, then .ogg.
//
// A clip knows its length from its file header, so the length is there
// headless too. Loaded clips are cached by path. A clip that cannot be found
// or read gives an empty handle and one log line per load; callers keep
// working with the empty handle (playing it does nothing).
#include <memory>
#include <string>

namespace eng {

struct AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

struct AudioClip {
    std::string path;  // as asked for ("Sound/click")
    std::string file;  // the file found
    std::string format;
    int sampleRate = 0;
    int channels = 0;
    double length = 0;  // seconds

    static AudioClipRef load(const std::string& path);
    // A clip from a file anywhere (tools, tests); `path` names it in logs.
    static AudioClipRef fromFile(const std::string& file, const std::string& path = "");
    static void clearCache();
};

}  // namespace eng
