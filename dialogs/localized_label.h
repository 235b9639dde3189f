#pragma once
// LocalizedLabel: keeps the text label on its object showing a text of the
// game's sheets, in the current language (so a change of language shows at
// once). For the fixed captions of the dialogs' panels; texts that `Show`
// sets are looked up by the callers.
//
// Scene values: "key", "sheet" (default "INIT").
#include <string>

#include "engine/core/component.h"

namespace ludo {

class LocalizedLabel : public eng::Component {
public:
    std::string key;
    std::string sheet = "INIT";

    void configure(const eng::Params& values) override;
    void onGUI() override;
};

}  // namespace ludo
