#pragma once
// Usage analytics: custom events by name, with a few named values.
//
//     eng::Analytics::logEvent("Share-PressedShareButton");
//     eng::Analytics::logEvent("GDPR_UserConsent", {{"source", "consent screen"}});
//
// The provider appends one JSON line per event to "analytics.jsonl" in the
// data folder:
//     {"t": <unix seconds>, "event": "<name>", "params": {"<key>": <value>, ...}}
// (values keep their kind: flags, numbers, texts).
//
// Nothing is recorded while the user's support-and-analytics switch is off:
// the switch is the integer preference named by setSwitchKey (1 on), read at
// every event, so it is always in step with what the user chose. Without a
// switch key nothing is recorded either. A file that cannot be written logs
// one warning per run; the game goes on. Main thread only.
#include <map>
#include <string>

#include "engine/core/value.h"

namespace eng {

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    using EventParams = std::map<std::string, Value>;

    // Records the event when the switch is on; returns whether it was written.
    static bool logEvent(const std::string& name, const EventParams& params = {});

    // The preference that holds the user's switch (the game sets it once).
    static void setSwitchKey(const std::string& preferenceKey);
    static bool recording();  // the switch is on now

    // Path of the file in the current data folder.
    static std::string filePath();
    static void reset();  // forgets the switch key and the warning
};

}  // namespace eng
