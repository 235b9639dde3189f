#pragma once
// Registration of the ads subsystem: the component types "AdsController",
// "GN-Handler", "GDPR_Controller" and "tempFixGDPR", the house provider's
// art, the analytics switch, and the driver's `ads` and `consent` fields.

namespace ludo {
void registerAdsComponents();
}  // namespace ludo
