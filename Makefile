# Thin wrapper over CMake. `make run` builds and runs the 3D demo; `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test bench clean

setup:
	@scripts/setup

build: setup
	cmake -S . -B $(BUILD) -DTIXA_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# With a display: the 3D demo in a window (arrow keys turn it). Without one:
# five seconds of it, the last frame written to $(BUILD)/cube.png.
CUBE = $(BUILD)/tixa --bios=$(BUILD)/bios
run: build
	@if [ -n "$${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then \
	  echo "$(CUBE) $(BUILD)/examples/cube/cube.exe"; \
	  $(CUBE) $(BUILD)/examples/cube/cube.exe; \
	else \
	  echo "$(CUBE) --frames=300 --screenshot=$(BUILD)/cube.png $(BUILD)/examples/cube/cube.exe"; \
	  $(CUBE) --frames=300 --screenshot=$(BUILD)/cube.png $(BUILD)/examples/cube/cube.exe; \
	fi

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
