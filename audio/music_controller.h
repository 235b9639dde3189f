#pragma once
// MusicController: the background music through one audio source of its
// own, at the level stored under "MusicLevel". The shell calls Initialize()
// whenever it has stored a new level.
//
// Scene values: "songNames" (file names under "Audio/"; default "music1"
// for the menus and "music2" for the match), "on" (default false),
// "autoStart" (default true), "autoStartWithID" (default 0), "loop"
// (default true: the source repeats its song).
// By name: "Initialize", "ReInitialize", "StartMusic" (none or int),
// "StopMusic" (none or flag), "FadeOutMusic" (none or float), "ChangeVolume".
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace eng {
class AudioSource;
}

namespace ludo {

class MusicController : public eng::Component {
public:
    static inline MusicController* inst = nullptr;

    std::vector<std::string> songNames{"music1", "music2"};
    bool on = false;
    bool autoStart = true;
    int autoStartWithID = 0;
    double i = 0;  // the fade-out countdown

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void onApplicationQuit() override;
    void onDestroy() override;

    void Initialize();
    void ReInitialize() { Initialize(); }
    void StartMusic();
    void StartMusic(int id);
    void StopMusic(bool empty);
    void StopMusic() { StopMusic(false); }
    // Fades out over about `sec` seconds in two phases, then stops.
    eng::Routine FadeOutMusic(float sec);
    void FadeOutMusic();
    void ChangeVolume(float vol);

    // The song playing or last started ("" when none), its clip path.
    std::string currentSong() const;
    bool playing() const;
    float volume() const;
    eng::AudioSource* source() const { return source_; }

    static void resetClassState() { inst = nullptr; }

private:
    eng::Routine initializeLater();
    eng::AudioSource* source_ = nullptr;
    bool loop_ = true;
};

}  // namespace ludo
