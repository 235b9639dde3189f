// Resources by path: pictures, missing ones, paths that leave the assets
// folder, and GPU handles across GL contexts.
#include "engine/res/resources.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

using namespace eng;

TEST(Resources, LoadsAPictureAndLogsAMissingOne) {
    Log::setEchoToStderr(false);
    // The cache goes first so the picture is read afresh, and the log is emptied after it so that
    // the drain below holds only what these loads wrote.
    Resources::clearCache();
    Log::clear();
    TextureRef flag = Resources::loadTexture("Flags/DE");
    ASSERT_TRUE(flag && flag->valid());
    EXPECT_TRUE(flag->rgba.empty()) << "the size is known, the pixels wait until needed";
    ASSERT_TRUE(flag->ensurePixels());
    EXPECT_EQ(flag->rgba.size(), static_cast<size_t>(flag->width) * flag->height * 4);
    EXPECT_EQ(Resources::loadTexture("Flags/DE"), flag) << "cached";
    EXPECT_EQ(Resources::loadTexture("GUI/NoSuchPicture"), nullptr);
    auto log = Log::drain();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().text.find("GUI/NoSuchPicture"), std::string::npos);
}

TEST(Resources, PathsCannotLeaveTheAssetsFolder) {
    // The first path climbs out at once. The second goes down one folder and up two, so it also
    // ends above the assets, and both give an empty string. Flags/EN shows that an ordinary path
    // still resolves.
    EXPECT_EQ(Resources::resolve("../README", {".md"}), "");
    EXPECT_EQ(Resources::resolve("Flags/../../README.md", {}), "");
    EXPECT_NE(Resources::resolve("Flags/EN", {".png"}), "");
}

TEST(Resources, ANewUploaderForgetsHandlesOfTheOldContext) {
    Resources::clearCache();
    TextureRef t = Resources::loadTexture("Flags/EN");
    ASSERT_TRUE(t);
    int uploads = 0;
    size_t uploadedBytes = 0;
    Resources::setUploader([&](Texture& x) {
        uploadedBytes = x.rgba.size();
        return static_cast<unsigned>(++uploads);
    });
    EXPECT_EQ(Resources::gpuHandle(*t), 1u);
    EXPECT_EQ(uploadedBytes, static_cast<size_t>(t->width) * t->height * 4) << "decoded for the upload";
    EXPECT_TRUE(t->rgba.empty()) << "given back once on the GPU";
    EXPECT_EQ(Resources::gpuHandle(*t), 1u) << "uploaded once per context";
    // The counter runs on from the first uploader, so a fresh upload gives 100 + 2 = 102, while a
    // handle kept from the old context would still be 1.
    Resources::setUploader([&](Texture& x) {
        uploadedBytes = x.rgba.size();
        return 100u + static_cast<unsigned>(++uploads);
    });
    uploadedBytes = 0;
    EXPECT_EQ(Resources::gpuHandle(*t), 102u);
    EXPECT_EQ(uploadedBytes, static_cast<size_t>(t->width) * t->height * 4) << "decoded again for the new context";
    // Both uploaders capture locals of this test by reference, so none may stay installed after
    // it. Without one the handle is 0, although 102 was given out before.
    Resources::setUploader(nullptr);
    EXPECT_EQ(Resources::gpuHandle(*t), 0u);
}
