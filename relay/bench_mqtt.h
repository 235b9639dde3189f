#pragma once
// The reference of relay-bench: the same room ping-pong over MQTT through
// Debian's mosquitto broker (each room a pair of topics, QoS 0 over TCP),
// with the same pacing, the same cores and the same figures. Built only when
// libmosquitto is installed (`scripts/install-deps bench`); the game never
// uses it.
#include <string>
#include <vector>

#include "relay/bench_support.h"

namespace relaybench {

struct MqttOptions {
    std::string broker;  // the mosquitto program
    std::vector<int> serverCores, clientCores;
    double seconds = 5;
    double pace = 80;
};

Figures runMqtt(const MqttOptions& options, std::size_t rooms);

}  // namespace relaybench
