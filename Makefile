# The two commands of a fresh machine:
#   make run   installs what is missing, builds, and starts the game in a window
#   make test  installs what is missing, builds, and runs every test headless
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps configure bench bench-deps fuzz sanitize server builds clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) > /dev/null

build: configure
	@ninja -C $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/ludo

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The server-only tree (relay and services without the game's libraries).
server: deps
	@cmake -S . -B build-server -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUDO_SERVER_ONLY=ON > /dev/null
	@ninja -C build-server -j $(JOBS) ludo-relay ludo-services services-bench

# What CI builds besides the suites, so that neither can rot: the server-only
# tree and the benchmarks (built, not run: they measure, CI checks).
builds: server build
	@ninja -C $(BUILD) -j $(JOBS) benches relay-bench services-bench

# Benchmarks: each program prints its own figures.
# relay-bench measures the relay beside mosquitto: the bench alone installs it.
bench-deps:
	@scripts/install-deps bench

bench: bench-deps configure
	@ninja -C $(BUILD) -j $(JOBS) benches relay-bench services-bench
	@scripts/run-benches $(BUILD)

# The test suite once more with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUDO_SANITIZE=ON $(CMAKE_FLAGS) > /dev/null
	@ninja -C build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 LUDO_LOSS_MATCHES=2 ctest --output-on-failure -j $(JOBS) --timeout 900

# Bounded fuzzing of the parsers (FUZZ_SECONDS each).
fuzz: build
	@scripts/run-fuzz $(BUILD) $${FUZZ_SECONDS:-60}

clean:
	rm -rf $(BUILD) build-asan build-server
