#pragma once
// `tempFixGDPR`: a one-time migration of the stored consent, run when the
// component is created (before any component starts, so before the ads
// controller looks for a consent record). A store without the key "appVer"
// gets "appVer" = 2.1 and loses "UserConsent", so that a device that
// consented under an older version is asked once more.
#include "engine/core/component.h"

namespace ludo {

class tempFixGDPR : public eng::Component {
public:
    static constexpr const char* kVersionKey = "appVer";
    static constexpr float kVersion = 2.1f;
    // The ads service's consent record (the house provider's preference).
    static constexpr const char* kConsentKey = "UserConsent";
    void awake() override;
    // The migration itself (idempotent).
    static void migrate();
};

}  // namespace ludo
