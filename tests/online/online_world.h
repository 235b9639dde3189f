#pragma once
// Several devices in one process: each has its own OnlineState and its own
// "RoomClient" object (RoomClient + RPC_TurnBased_Controller) on a
// FakeRelayClient of one FakeRelay, and all of them run in the same
// headless frames (simulated time, 60 frames per second).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/net/fake_relay.h"
#include "online/online_state.h"
#include "online/room_client.h"
#include "online/rpc_turn_based_controller.h"

namespace ludo::test {

struct Device {
    OnlineState state;
    eng::GameObject* object = nullptr;
    RoomClient* client = nullptr;
    RPC_TurnBased_Controller* channel = nullptr;

    RoomPicture& room() { return state.room; }
    ChannelState& ch() { return state.channel; }
    int id() const { return state.room.myID; }
    // Takes the inbox entry the match would handle next ("" when empty).
    std::pair<std::string, std::string> take() {
        auto entry = std::make_pair(ch().gameCommandIn, ch().gameMessageIn);
        ch().takeInbox();
        return entry;
    }
};

class OnlineWorld {
public:
    explicit OnlineWorld(eng::FakeRelay::Faults faults = {}) : relay(faults) {
        eng::Application::get().setBackend(&backend);
        eng::Application::get().resetRun();
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        RoomClient::setTransportFactory([this] { return relay.makeClient(); });
    }
    ~OnlineWorld() {
        eng::Scene::current().clear();
        RoomClient::setTransportFactory({});
        OnlineState::forNewComponents() = &OnlineState::game();
        eng::Application::get().setBackend(nullptr);
        eng::Log::setEchoToStderr(true);
    }

    Device& add(const std::string& name, int roomSize = 2) {
        auto d = std::make_unique<Device>();
        d->state.room.maxPlayersPerRoom = roomSize;
        d->state.room.myName = name;
        OnlineState::forNewComponents() = &d->state;
        d->object = eng::Scene::current().create("RoomClient" + name);
        d->client = d->object->addComponent<RoomClient>();
        d->channel = d->object->addComponent<RPC_TurnBased_Controller>();
        OnlineState::forNewComponents() = &OnlineState::game();
        devices.push_back(std::move(d));
        return *devices.back();
    }

    void frames(int n) { eng::Application::get().runFrames(n); }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    // Connects the devices one after another (each settles before the next,
    // so the first creates the room and the others join it).
    void meet(std::initializer_list<Device*> ds) {
        for (Device* d : ds) {
            d->client->ConnectAndMakeRoom("");
            frames(4);
        }
        frames(4);
    }

    // Log lines of a level containing a text, since the last clear.
    static int logCount(eng::LogLevel level, const std::string& part) {
        int n = 0;
        for (const auto& e : eng::Log::peek()) n += e.level == level && e.text.find(part) != std::string::npos;
        return n;
    }

    eng::HeadlessBackend backend;
    eng::FakeRelay relay;
    std::vector<std::unique_ptr<Device>> devices;
};

}  // namespace ludo::test
