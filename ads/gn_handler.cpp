#include "ads/gn_handler.h"

#include "shell/init_state.h"

namespace ludo {

void GN_Handler::awake() {
    bind("beforeAd", [this] { beforeAd(); });
    bind("afterAd", [this] { afterAd(); });
}

void GN_Handler::beforeAd() { InitState::setExternalGuiUp(true); }
void GN_Handler::afterAd() { InitState::setExternalGuiUp(false); }

}  // namespace ludo
