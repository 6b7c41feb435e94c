# Wraps CMake. `make test` builds everything with the sanitizers and runs
# every test; `make build` builds the libraries and programs without them.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build

.PHONY: all build test deps bench clean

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

clean:
	rm -rf $(BUILD_DIR)
