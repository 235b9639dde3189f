/*
 * Chooses on each call between the configured address and the run's services base, with the path
 * appended as it stands.
 */
#include "shell/service_addresses.h"

#include "engine/core/application.h"

namespace ludo {

std::string servicesOverride() { return eng::Application::get().info.servicesUrl; }

std::string serviceAddress(const std::string& configured, const char* path) {
    std::string base = servicesOverride();
    return base.empty() ? configured : base + path;
}

}  // namespace ludo
