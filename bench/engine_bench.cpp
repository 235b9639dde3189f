// Frame cost of the engine headless: the frame loop over a scene of objects
// whose components update, run fixed steps and draw nothing.
#include <benchmark/benchmark.h>

#include "bench/goals.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/messaging.h"
#include "engine/core/scene.h"

namespace {
// Writes its transform on each update, so a frame carries real transform work; the empty onGUI()
// adds just the cost of the call.
struct Spinner : eng::Component {
    float angle = 0;
    int fixedSteps = 0;
    void update() override {
        angle += 1.0f;
        transform().setLocalEulerAngles({0, angle, 0});
    }
    void fixedUpdate() override { ++fixedSteps; }
    void onGUI() override {}
};

void BM_FrameWithObjects(benchmark::State& state) {
    eng::Log::setEchoToStderr(false);
    eng::HeadlessBackend backend;
    auto& app = eng::Application::get();
    app.resetRun();
    app.setBackend(&backend);
    eng::GameObject* root = eng::Scene::current().create("Root");
    for (int i = 0; i < state.range(0); ++i)
        eng::Scene::current().create("Obj" + std::to_string(i), root)->addComponent<Spinner>();
    for (auto _ : state) app.runFrame();
    // One item is one frame, whatever the number of objects, so items per second reads as frames
    // per second.
    state.SetItemsProcessed(state.iterations());
    app.resetRun();
    // The backend is a local of this function, so the application must let go of it before it is
    // destroyed.
    app.setBackend(nullptr);
}
BENCHMARK(BM_FrameWithObjects)->Arg(100)->Arg(1000);

void BM_MessageByName(benchmark::State& state) {
    eng::Log::setEchoToStderr(false);
    auto& app = eng::Application::get();
    app.resetRun();
    struct Receiver : eng::Component {
        int n = 0;
        void awake() override {
            bind("ping", [this](const eng::Value& v) { n += v.asInt(); });
        }
    };
    // These objects have no receiver; they give the scene other names besides "Target".
    for (int i = 0; i < 100; ++i) eng::Scene::current().create("Obj" + std::to_string(i));
    eng::Scene::current().create("Target")->addComponent<Receiver>();
    // DoNotOptimize keeps the compiler from discarding the result of the send.
    for (auto _ : state) benchmark::DoNotOptimize(eng::Messaging::send("Target", "ping", 1));
    app.resetRun();
}
BENCHMARK(BM_MessageByName);
}  // namespace

int main(int argc, char** argv) {
    // No issue has set a goal for these: they are printed for comparison.
    return bench::runBenchmarks(argc, argv, "engine_bench", {0}, {});
}
