/*
 * Turns the messages beforeAd and afterAd into setting and clearing the shell's external GUI flag.
 */
#include "ads/gn_handler.h"

#include "shell/shell_requests.h"

namespace ludo {

void GN_Handler::awake() {
    bind("beforeAd", [this] { beforeAd(); });
    bind("afterAd", [this] { afterAd(); });
}

void GN_Handler::beforeAd() { ShellRequests::setExternalGuiUp(true); }
void GN_Handler::afterAd() { ShellRequests::setExternalGuiUp(false); }

}  // namespace ludo
