/*
 * Keeps the total and the per-address counts in step under one mutex; each take that returned true
 * needs one release of the same address.
 */
#include "services/address_bound.h"

namespace services {

bool AddressBound::take(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ >= total_) return false;
    unsigned& n = perAddressOpen_[address];
    if (n >= perAddress_) return false;
    ++n;
    ++open_;
    return true;
}

void AddressBound::release(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = perAddressOpen_.find(address);
    if (it == perAddressOpen_.end()) return;
    --open_;
    // An address leaves the map with its last connection.
    if (--it->second == 0) perAddressOpen_.erase(it);
}

std::size_t AddressBound::open() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

}  // namespace services
