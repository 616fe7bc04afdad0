# Thin wrapper over CMake. `make run` builds and runs the demo; `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test bench clean

setup:
	@scripts/setup

build: setup
	cmake -S . -B $(BUILD) -DTIXA_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tixa --bios=$(BUILD)/bios $(BUILD)/examples/hello/hello.exe

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD)-asan -DTIXA_SANITIZE=ON -DTIXA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/tixa_bench
	$(BUILD)/bench/present_bench
	$(BUILD)/bench/gte_bench
	$(BUILD)/bench/prims_bench
	$(BUILD)/bench/demo_bench

clean:
	rm -rf $(BUILD) $(BUILD)-asan
