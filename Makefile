# Thin wrapper over CMake. `make run` builds and runs the 3D demo; `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# how long the test command runs each fuzz harness
FUZZ_SECONDS ?= 30

.PHONY: setup build run test bench install package format clean

setup:
	@scripts/setup

# Quiet builds: progress, warnings and errors, without make's directory lines.
QUIET = -- --no-print-directory

build: setup
	cmake -S . -B $(BUILD) -DTIXA_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) $(QUIET)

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
	scripts/format --check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD)-asan -DTIXA_SANITIZE=ON -DTIXA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTIXA_CONSOLE_CACHE=$(abspath $(BUILD))/console-cache >/dev/null  # the console runtime and newlib as built above
	cmake --build $(BUILD)-asan -j $(JOBS) $(QUIET)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTIXA_FUZZ=ON \
	  -DTIXA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_files fuzz_guest fuzz_gpu $(QUIET)
	FUZZ_FINDINGS=$(BUILD)-fuzz/findings fuzz/run.sh $(BUILD)-fuzz/fuzz $(FUZZ_SECONDS)

bench: build
	$(BUILD)/bench/tixa_bench
	$(BUILD)/bench/softfloat_bench
	$(BUILD)/bench/present_bench
	$(BUILD)/bench/gte_bench
	$(BUILD)/bench/prims_bench
	$(BUILD)/bench/demo_bench
	$(BUILD)/bench/gl_stages_bench >/dev/null

# The player and the SDK into PREFIX (bin/, share/tixa/, lib/tixa-sdk/,
# lib/cmake/TixaSDK/); a prefix of your own needs no root:
# make install PREFIX=$$HOME/.local
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian packages tixa and tixa-sdk, in $(BUILD)/packages.
package: build
	cd $(BUILD) && cpack -G DEB -B $(abspath $(BUILD))/packages

# Formats the C and C++ sources as the test command checks them.
format: setup
	scripts/format

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz
