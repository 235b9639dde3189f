#pragma once
// Open connections per client address and in all: a connection is taken
// only while its address holds fewer than `perAddress` and the server fewer
// than `total`. Shared by the event loops.
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace services {

class AddressBound {
public:
    AddressBound(unsigned perAddress, unsigned total) : perAddress_(perAddress), total_(total) {}
    // Counts a new connection of `address`; false (nothing counted) when over a bound.
    bool take(const std::string& address);
    void release(const std::string& address);
    std::size_t open();

private:
    unsigned perAddress_, total_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, unsigned> perAddressOpen_;
    std::mutex mutex_;
};

}  // namespace services
