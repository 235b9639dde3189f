#pragma once
// `Social` on the scene object "GameFunctions": the share text with the
// store links (short links where the scene gives them) and the share sheet.
//
// This desktop platform has no share sheet: sharing puts the text on the
// system clipboard and shows a short confirmation on screen. In `Image`
// mode the picture `sharePic` is first written as PNG to the persistent
// data folder ("SharePicture.png", overwritten), half a second of game time
// before the text goes out, so that the file is complete when it is shared.
//
// Scene values: "sharePic" (picture path), "shareMode" ("Text" or "Image").
// By name: openNativeShare, openNativeShareWithMessage (text), rateButton,
// moreGames.
#include <string>

#include "engine/core/component.h"
#include "engine/res/resources.h"

namespace ludo {

enum class ShareMode { Text = 0, Image = 1 };

class GameFunctions;

// The share text: "Check out this game: '<name>'\n\nAndroid: <link>\niPhone/iPad: <link>";
// the iPhone line only with an iOS link (an app id or a short link).
std::string buildSocialMessage(const std::string& gameName, const std::string& androidLink, const std::string& iosLink);

// The one place the share analytics event leaves the game: a log line and
// the usage-analytics event (recorded only while the player allows it).
void reportShareEvent(const std::string& event);

class Social : public eng::Component {
public:
    eng::TextureRef sharePic;
    std::string socialMessage;
    eng::GameObject* gameFunctions = nullptr;
    ShareMode shareMode = ShareMode::Text;

    static constexpr const char* kPictureFile = "SharePicture.png";
    static constexpr float kConfirmSeconds = 2.5f;

    void configure(const eng::Params& values) override;
    void awake() override;
    void start() override;
    void onGUI() override;

    void openNativeShare();
    void openNativeShareWithMessage(const std::string& text);
    void rateButton();
    void moreGames();

    // The picture's path in the data folder.
    static std::string picturePath();

private:
    eng::Routine shareRoutine(std::string text);
    bool writePicture();
    void shareOut(const std::string& text, bool withPicture);

    std::string confirmation_;
    double confirmUntil_ = -1;  // real time
};

}  // namespace ludo
