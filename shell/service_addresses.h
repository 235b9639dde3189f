#pragma once
// Addresses of the game's web service (news, ratings) and of the store and
// web pages. Each is a scene value with the default below; a run started
// with `--services URL` points the news and rating addresses at that base.
#include <string>

namespace ludo {

inline constexpr const char* kDefaultServicesBase = "https://services.ludo.example";
inline constexpr const char* kNewsPath = "/vip/news.php";
inline constexpr const char* kRatingPath = "/vip/registerRating.php";

inline constexpr const char* kAndroidAppPageBase = "https://play.google.com/store/apps/details?id=";
inline constexpr const char* kAndroidDeveloperPage = "https://play.google.com/store/apps/developer?id=Ludo+Games";
inline constexpr const char* kIosAppPageBase = "https://apps.apple.com/app/id";

// The base given with --services, or "" when the run has none.
std::string servicesOverride();
// `configured` unless the run names a services base: then that base + `path`.
std::string serviceAddress(const std::string& configured, const char* path);

}  // namespace ludo
