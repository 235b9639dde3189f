#pragma once
// Localized texts: every visible text is looked up by a key in a named sheet
// ("INIT" for the shell, "LUDO" for the match) in the current language.
//
// The data lives in one JSON file per sheet under <assets>/texts/:
//   {"sheet":"INIT","languages":["EN","DE",...],
//    "texts":{"KEY":{"EN":"...","DE":"...",...},...}}
// The language list keeps the order of the first sheet read (files are read
// in name order); languages that only a later sheet names are appended.
//
// All state is class-wide: the game has one localization, used from the main
// thread only. Texts are looked up in every GUI pass, so a change of language
// shows at once.
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Localization {
public:
    // Test language: every text is its own key. Accepted by setLanguage and
    // startLanguage, but never part of languages().
    static constexpr const char* kKeysLanguage = "keys";
    // Used when neither the stored nor the system language is available.
    static constexpr const char* kDefaultLanguage = "EN";

    // Reads every *.json sheet file of <assetsDir>/texts/, replacing what was
    // loaded before. Returns false when the folder is missing or a file could
    // not be read (the readable sheets are still loaded; each problem is
    // logged as an error). If the current language is not in the new list it
    // falls back to EN (or the first language).
    static bool load(const std::string& assetsDir);
    // Adds one sheet from JSON text (origin names it in log lines; its file
    // stem names the sheet when "sheet" is absent). A sheet of the same name
    // is replaced. Returns false on malformed data: a document without a
    // language list or texts is rejected whole, a single entry that is not a
    // text is skipped and the rest kept.
    static bool loadSheet(const std::string& jsonText, const std::string& origin);

    static const std::string& currentLanguage();
    // Available language codes in the order of the data files.
    static const std::vector<std::string>& languages();
    static bool hasLanguage(const std::string& code);
    // Switches to a code of languages() or to "keys". Unknown code: warning,
    // no change, returns false. Codes are compared exactly (upper case).
    static bool setLanguage(const std::string& code);

    // The text of key in sheet, in the current language. A missing sheet, key
    // or translation gives the key itself and logs one warning per sheet, key
    // and language.
    static std::string text(const std::string& key, const std::string& sheet);
    // The stored translation, without fallback or warning (tools and tests).
    static std::optional<std::string> translation(const std::string& key, const std::string& sheet,
                                                  const std::string& language);
    static std::vector<std::string> sheetNames();
    static std::vector<std::string> keys(const std::string& sheet);  // sorted

    // Preference key under which the shell keeps the last chosen language.
    static const char* lastLanguagePrefKey();
    // Start-up choice: storedCode when it is available, else systemCode, else
    // EN. Switches to the chosen code and returns it; storing it is the
    // caller's job.
    static std::string startLanguage(const std::string& storedCode, const std::string& systemCode);
    // Language code of the process locale (LC_ALL, LC_MESSAGES, LANG), e.g.
    // "de_DE.UTF-8" gives "DE"; empty when unset or "C"/"POSIX".
    static std::string systemLanguageCode();
    // Maps a locale name ("nb_NO.UTF-8", "pt-BR", "sv") to a game language
    // code ("NO", "PT", "SV"): the language part, upper case; the Norwegian
    // written forms nb and nn give NO.
    static std::string codeFromLocaleName(const std::string& localeName);

    // Back to the state before any load: no sheets, no languages, EN current,
    // no warnings remembered.
    static void reset();
};

}  // namespace eng
