/*
 * The data folder dir_ names is not created during set-up, so a test meets a missing folder unless
 * it makes one first. storePath and reopen read dir_ at each call, so a test that changes dir_
 * moves both with it. The log helpers look at what eng::Log::peek returns, so messages from
 * earlier steps count too unless the log is cleared first.
 */
#pragma once
// Shared fixture of the preferences tests: a fresh temporary data folder and
// a store reset before and after each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

namespace prefs_test {

namespace fs = std::filesystem;

inline std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Warnings and errors of the log that contain `part`.
inline int countLog(const std::string& part) {
    int n = 0;
    for (const auto& e : eng::Log::peek())
        if (e.level != eng::LogLevel::Info && e.text.find(part) != std::string::npos) ++n;
    return n;
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ludo-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
        // only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        dir_ = (root_ / "data").string();
        eng::Preferences::reset();
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
    }
    void TearDown() override {
        eng::Preferences::reset();
        eng::Log::setEchoToStderr(true);
        std::error_code ec;
        // With an error code, a failed removal does not throw out of the clean-up.
        fs::remove_all(root_, ec);
    }

    std::string storePath() const { return (fs::path(dir_) / eng::Preferences::kFileName).string(); }

    void reopen() {
        eng::Preferences::close();
        ASSERT_TRUE(eng::Preferences::open(dir_));
    }

    // Looks at errors alone, while countLog counts warnings as well.
    static bool logHasError(const std::string& part) {
        auto entries = eng::Log::peek();
        return std::any_of(entries.begin(), entries.end(), [&](const eng::LogEntry& e) {
            return e.level == eng::LogLevel::Error && e.text.find(part) != std::string::npos;
        });
    }

    fs::path root_;
    std::string dir_;
};

}  // namespace prefs_test
