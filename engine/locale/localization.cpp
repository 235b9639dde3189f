/*
 * Keeps the loaded translations in file-level tables and answers text lookups from them. load
 * clears the tables and passes each JSON file of the texts folder to loadSheet, which registers
 * the languages it names and stores one row of optional texts per key. A language's position in
 * g_languages is also its column in the rows, so text needs only the sheet, the key and the cached
 * g_currentIndex. Whatever changes the language list or g_current has to refresh that index
 * afterwards.
 */
#include "engine/locale/localization.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "engine/core/log.h"

namespace eng {
namespace {

// Translations of one key, indexed like g_languages (empty = not translated).
using Row = std::vector<std::optional<std::string>>;
using Sheet = std::unordered_map<std::string, Row>;

std::vector<std::string> g_languages;
std::map<std::string, Sheet> g_sheets;
std::string g_current = Localization::kDefaultLanguage;
// Index of g_current in g_languages; -1 for "keys" or a language not loaded.
int g_currentIndex = -1;
std::set<std::tuple<std::string, std::string, std::string>> g_warned;

int indexOf(const std::string& code) {
    auto it = std::find(g_languages.begin(), g_languages.end(), code);
    return it == g_languages.end() ? -1 : static_cast<int>(it - g_languages.begin());
}

// Returns the code's column, appending it if it is new. Columns already in use keep their
// positions, and resize fills the new one with nullopt, so older sheets count as untranslated in
// it.
int addLanguage(const std::string& code) {
    int index = indexOf(code);
    if (index >= 0) return index;
    g_languages.push_back(code);
    // Keep every row as long as the language list.
    for (auto& [name, sheet] : g_sheets)
        for (auto& [key, row] : sheet) row.resize(g_languages.size());
    return static_cast<int>(g_languages.size()) - 1;
}

void refreshCurrentIndex() { g_currentIndex = indexOf(g_current); }

// After the language list changed: keep the current language if still there.
void keepCurrentLanguageValid() {
    refreshCurrentIndex();
    // The keys language has index -1 by design, and an empty list offers nothing to fall back to,
    // so both cases leave g_current alone.
    if (g_current == Localization::kKeysLanguage || g_currentIndex >= 0 || g_languages.empty()) return;
    std::string fallback =
        indexOf(Localization::kDefaultLanguage) >= 0 ? Localization::kDefaultLanguage : g_languages.front();
    Log::warning("Localization: language " + g_current + " is not available, using " + fallback);
    g_current = fallback;
    refreshCurrentIndex();
}

// Reads the bytes unchanged. An empty file still gives true with an empty text, which loadSheet
// then rejects as not being a JSON object.
bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

bool Localization::loadSheet(const std::string& jsonText, const std::string& origin) {
    nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::error("Localization: " + origin + " is not a JSON object");
        return false;
    }
    std::string name;
    if (auto it = doc.find("sheet"); it != doc.end() && it->is_string()) name = it->get<std::string>();
    if (name.empty()) name = std::filesystem::path(origin).stem().string();
    auto langs = doc.find("languages");
    auto texts = doc.find("texts");
    if (langs == doc.end() || !langs->is_array() || texts == doc.end() || !texts->is_object()) {
        Log::error("Localization: " + origin + " needs a \"languages\" list and a \"texts\" object");
        return false;
    }

    // The codes are checked in full before anything global changes, so a rejected document leaves
    // languages and sheets as they were.
    std::vector<std::string> codes;
    for (const auto& code : *langs) {
        if (!code.is_string() || code.get<std::string>().empty()) {
            Log::error("Localization: " + origin + " has a language code that is not a text");
            return false;
        }
        codes.push_back(code.get<std::string>());
    }

    bool ok = true;
    Sheet sheet;
    // Registering comes before the rows are built: the new sheet is not in g_sheets yet, so
    // addLanguage would not widen its rows.
    for (const auto& code : codes) addLanguage(code);
    for (auto entry = texts->begin(); entry != texts->end(); ++entry) {
        if (!entry->is_object()) {
            Log::error("Localization: " + origin + ": key " + entry.key() + " has no translations");
            ok = false;
            continue;
        }
        // One column per known language, not per language of this sheet. With EN and DE loaded and
        // a sheet listing EN and FR, the list becomes EN, DE, FR; FR goes to index 2 and index 1
        // stays empty.
        Row row(g_languages.size());
        for (auto tr = entry->begin(); tr != entry->end(); ++tr) {
            int index = indexOf(tr.key());
            // A language known from another sheet is still refused if this sheet does not list it.
            // That only warns and leaves ok as it is.
            if (index < 0 || std::find(codes.begin(), codes.end(), tr.key()) == codes.end()) {
                Log::warning("Localization: " + origin + ": key " + entry.key() + " has text for unlisted language " +
                             tr.key());
                continue;
            }
            if (!tr->is_string()) {
                Log::error("Localization: " + origin + ": key " + entry.key() + " / " + tr.key() + " is not a text");
                ok = false;
                continue;
            }
            row[index] = tr->get<std::string>();
        }
        sheet.emplace(entry.key(), std::move(row));
    }
    g_sheets[name] = std::move(sheet);
    // A replaced sheet may have been the only one with some warnings.
    std::erase_if(g_warned, [&](const auto& w) { return std::get<0>(w) == name; });
    // Also needed when the current language stays: its code may just have been added, and until
    // the index is refreshed text would return keys.
    keepCurrentLanguageValid();
    Log::info("Localization: sheet " + name + " with " + std::to_string(g_sheets[name].size()) + " keys from " +
              origin);
    return ok;
}

bool Localization::load(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    // Cleared before the folder is checked, so with a missing folder text gives keys instead of
    // the old texts. g_current is kept.
    g_sheets.clear();
    g_languages.clear();
    g_warned.clear();
    refreshCurrentIndex();

    fs::path dir = fs::path(assetsDir) / "texts";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        Log::error("Localization: no text folder " + dir.string());
        return false;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // directory_iterator promises no order, yet the reading order decides the order of the
    // languages and which of two files with the same sheet name stays: the last.
    std::sort(files.begin(), files.end());

    bool ok = !files.empty();
    if (files.empty()) Log::error("Localization: no sheet files in " + dir.string());
    for (const auto& file : files) {
        std::string content;
        if (!readFile(file, content)) {
            Log::error("Localization: cannot read " + file.string());
            ok = false;
            continue;
        }
        if (!loadSheet(content, file.string())) ok = false;
    }
    return ok;
}

const std::string& Localization::currentLanguage() { return g_current; }

const std::vector<std::string>& Localization::languages() { return g_languages; }

bool Localization::hasLanguage(const std::string& code) { return indexOf(code) >= 0; }

bool Localization::setLanguage(const std::string& code) {
    if (code != kKeysLanguage && !hasLanguage(code)) {
        Log::warning("Localization: unknown language " + code + ", keeping " + g_current);
        return false;
    }
    if (code != g_current) Log::info("Localization: language " + code);
    g_current = code;
    refreshCurrentIndex();
    return true;
}

std::string Localization::text(const std::string& key, const std::string& sheet) {
    if (g_current == kKeysLanguage) return key;
    auto s = g_sheets.find(sheet);
    if (s != g_sheets.end() && g_currentIndex >= 0) {
        auto k = s->second.find(key);
        // A stored empty string counts as a translation and is returned as it is; only a missing
        // one falls through to the warning.
        if (k != s->second.end() && static_cast<size_t>(g_currentIndex) < k->second.size() && k->second[g_currentIndex])
            return *k->second[g_currentIndex];
    }
    // emplace reports true only for a new combination, so a text looked up in every pass is logged
    // once, until its sheet is replaced or the tables are cleared.
    if (g_warned.emplace(sheet, key, g_current).second)
        Log::warning("Localization: no text for key " + key + " in sheet " + sheet + " (language " + g_current + ")");
    return key;
}

std::optional<std::string> Localization::translation(const std::string& key, const std::string& sheet,
                                                     const std::string& language) {
    auto s = g_sheets.find(sheet);
    int index = indexOf(language);
    if (s == g_sheets.end() || index < 0) return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end() || static_cast<size_t>(index) >= k->second.size()) return std::nullopt;
    return k->second[index];
}

std::vector<std::string> Localization::sheetNames() {
    std::vector<std::string> names;
    for (const auto& [name, sheet] : g_sheets) names.push_back(name);
    return names;
}

std::vector<std::string> Localization::keys(const std::string& sheet) {
    std::vector<std::string> out;
    auto s = g_sheets.find(sheet);
    if (s == g_sheets.end()) return out;
    for (const auto& [key, row] : s->second) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

const char* Localization::lastLanguagePrefKey() { return "LocalizationLanguage"; }

// Call it after load, since hasLanguage sees only loaded languages; before that, a stored DE would
// give EN. EN itself is not checked against the list: if it is missing there, the index is -1 and
// text returns keys.
std::string Localization::startLanguage(const std::string& storedCode, const std::string& systemCode) {
    std::string chosen = kDefaultLanguage;
    if (storedCode == kKeysLanguage || hasLanguage(storedCode)) chosen = storedCode;
    else if (hasLanguage(systemCode)) chosen = systemCode;
    g_current = chosen;
    refreshCurrentIndex();
    Log::info("Localization: starting in " + chosen);
    return chosen;
}

// Lower-cases first so that the comparisons ignore case: "nb_NO.UTF-8" is cut at the underscore to
// nb, becomes no and is returned as NO. "C.UTF-8" is cut to c and gives an empty string.
std::string Localization::codeFromLocaleName(const std::string& localeName) {
    std::string lang;
    for (char c : localeName) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lang.empty() || lang == "c" || lang == "posix") return "";
    if (lang == "nb" || lang == "nn") lang = "no";
    for (auto& c : lang) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return lang;
}

// The first variable that is set and not empty decides, even if it maps to nothing: LC_ALL=C with
// LANG=de_DE.UTF-8 gives an empty string, not DE.
std::string Localization::systemLanguageCode() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return codeFromLocaleName(value);
    }
    return "";
}

// Unlike load, this also gives up the chosen language.
void Localization::reset() {
    g_languages.clear();
    g_sheets.clear();
    g_warned.clear();
    g_current = kDefaultLanguage;
    g_currentIndex = -1;
}

}  // namespace eng
