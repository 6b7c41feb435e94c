# Wraps CMake. `make test` builds everything with the sanitizers and runs
# every test; `make build` builds the libraries and programs without them;
# `make example` builds the example executable thermrun and runs it on the
# example's nominal measures.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build

.PHONY: all build test deps bench example clean

all: build

deps:
	@sh scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR)/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR)/release -j $(JOBS)

test: deps
	cmake -S . -B $(BUILD_DIR)/test -DCMAKE_BUILD_TYPE=Debug -DTIRVA_SANITIZE=ON
	cmake --build $(BUILD_DIR)/test -j $(JOBS)
	cd $(BUILD_DIR)/test && ctest --output-on-failure -j $(JOBS)

# The benchmark program, built without the sanitizers and not run by the
# tests: run $(BUILD_DIR)/bench/bench/tirvabench.
bench: deps
	@sh scripts/install-deps bench
	cmake -S . -B $(BUILD_DIR)/bench -DCMAKE_BUILD_TYPE=Release -DTIRVA_BENCH=ON -DTIRVA_TESTS=OFF
	cmake --build $(BUILD_DIR)/bench -j $(JOBS) --target tirvabench

# The example's run: a copy of examples/therm's data under
# $(BUILD_DIR)/example, where thermrun reads the commands init, simul and
# quit from its standard input; the run's output goes to thermrun.log.
EXAMPLE_DIR = $(abspath $(BUILD_DIR))/example
THERMRUN = $(abspath $(BUILD_DIR))/release/examples/therm/thermrun
EXAMPLE_TIME ?= 30

example: deps
	cmake -S . -B $(BUILD_DIR)/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR)/release -j $(JOBS) --target thermrun
	rm -rf $(EXAMPLE_DIR)
	mkdir -p $(EXAMPLE_DIR)/disp
	cp -R examples/therm/obs examples/therm/inp $(EXAMPLE_DIR)/
	cd $(EXAMPLE_DIR) && printf 'init\nsimul $(EXAMPLE_TIME) multi\nquit\n' | \
	  $(THERMRUN) nominal.dat nominal.dat > thermrun.log 2>&1 || \
	  { echo "thermrun failed: see $(EXAMPLE_DIR)/thermrun.log"; exit 1; }
	@grep -E '^writing [0-9]+ trajectories' $(EXAMPLE_DIR)/thermrun.log
	@echo "Display file: $(EXAMPLE_DIR)/disp/nominal.dat"
	@echo "  (first line: initial bounds of room.xd and room.x; then one line per time step,"
	@echo "   the bounds of both for every tracked trajectory)"
	@echo "Run log: $(EXAMPLE_DIR)/thermrun.log"

clean:
	rm -rf $(BUILD_DIR)
