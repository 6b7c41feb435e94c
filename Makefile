# Wraps CMake. `make test` builds everything with the sanitizers and runs
# every test; `make build` builds the libraries and programs without them;
# `make example` builds and installs the model compiler, then compiles,
# builds and runs the example from its model files.
JOBS ?= $(shell nproc)
# make test builds, and runs its tests, half as many at once (at least
# two): a compile or a test costs more processor time the more run beside
# it, and many tests compile, link and run applications side by side
# themselves. With 8 at once on 8 processors, the build took 27% more
# processor time than with 4 for a quarter less time, the tests 47% more
# for the same time.
TEST_JOBS ?= $(shell n=$$(( $(JOBS) / 2 )); [ $$n -ge 2 ] || n=2; echo $$n)
BUILD_DIR ?= build

.PHONY: all build test deps bench example fuzz random-models install clean

all: build

deps:
	@sh scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR)/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR)/release -j $(JOBS)

test: deps
	cmake -S . -B $(BUILD_DIR)/test -DCMAKE_BUILD_TYPE=Debug -DTIRVA_SANITIZE=ON
	cmake --build $(BUILD_DIR)/test -j $(TEST_JOBS)
	cd $(BUILD_DIR)/test && ctest --output-on-failure -j $(TEST_JOBS)

# The installation directory of the model compiler, laid out by CMake from
# the release build into $(TIRVA_INSTALL_DIR): point TIRVADIR at it. The
# prefix is given here so that a build configured before it had a default
# never installs outside the clone.
TIRVA_INSTALL_DIR = $(abspath $(BUILD_DIR))/release/tirvadir

install: build
	cmake --install $(BUILD_DIR)/release --prefix $(TIRVA_INSTALL_DIR)
	@echo "Installation directory: $(TIRVA_INSTALL_DIR) (set TIRVADIR to it)"

# The benchmark programs, built without the sanitizers and not run by the
# tests: $(BUILD_DIR)/bench/bench/tirvabench (the runtime) and
# $(BUILD_DIR)/bench/bench/tirvacbench and tirvagenbench (the model compiler)
# are built; tirvascalebench, how compile, the C++ build and init grow with
# the model, and the detection step at two alarm thresholds (and with a
# discrete window of 10) and on rooms of which one fails, each beside the
# last round's, is built and run (a few
# minutes: it builds the generated applications against an installation of
# this whole build), and so are
# the figures of tirvabench on how a detection grows with the run's length
# (a step's time, its instructions counted by cachegrind when valgrind is
# installed, a late diagnosis's memory, about three minutes), what the
# diagnosis of the thermostat sticking on after step 100 keeps (no missed
# measure) and its replays, with the cost of scenario lines dated within
# one time step, then the
# example's load (its instructions beside those of its reserved-word
# checks, and the load with the installed predefined macros beside the load
# that asks the compiler). Each program prints its checked figures, each
# beside its reference and bound, and ends with status 1 when one is over
# its bound or could not be measured; make bench then ends with status 1.
# BOUND_SCALE=<factor> multiplies every bound (BOUND_SCALE=0.5 shows the
# checks failing). tirvascalebench also runs the detections of the tests'
# bath and of a ring of 12 rooms, each held to 2 s of processor time and
# 500 MB.
BOUND_SCALE ?=

bench: deps
	@sh scripts/install-deps bench
	cmake -S . -B $(BUILD_DIR)/bench -DCMAKE_BUILD_TYPE=Release -DTIRVA_BENCH=ON -DTIRVA_TESTS=OFF
	cmake --build $(BUILD_DIR)/bench -j $(JOBS)
	@status=0; export TIRVA_BOUND_SCALE='$(BOUND_SCALE)'; \
	$(BUILD_DIR)/bench/bench/tirvascalebench || status=1; \
	$(BUILD_DIR)/bench/bench/tirvabench --benchmark_filter='DetectionRunLength|DiagnosisPeakAfterLongRun|EarlyStickDiagnosis|ScenarioLinesInOneStep' || status=1; \
	$(BUILD_DIR)/bench/bench/tirvagenbench --benchmark_filter='Load|Macros' || status=1; \
	[ $$status -eq 0 ] || echo "make bench: some figure is over its bound or was not measured (see above)"; \
	exit $$status

# A long campaign of the readers' mutation fuzzer on the sanitized thermrun
# of the test build: FUZZ_RUNS cases from FUZZ_SEED, FUZZ_JOBS at a time.
# Each finding's files stay in $(BUILD_DIR)/fuzz/finding-<seed>.
FUZZ_RUNS ?= 4000
FUZZ_SEED ?= 1
FUZZ_JOBS ?= $(JOBS)

#
# Then a long campaign of the model compiler's mutation fuzzer
# (tests/compiler/fuzz): COMPILER_FUZZ_CASES damaged and random models from
# COMPILER_FUZZ_SEED through the installed, sanitized tirva, what it accepts
# built and run. Each finding's files stay in
# $(BUILD_DIR)/compiler-fuzz/finding-<seed>; a case replays alone with one
# case and its seed.
COMPILER_FUZZ_CASES ?= 2000
COMPILER_FUZZ_SEED ?= 1

fuzz: deps
	cmake -S . -B $(BUILD_DIR)/test -DCMAKE_BUILD_TYPE=Debug -DTIRVA_SANITIZE=ON
	cmake --build $(BUILD_DIR)/test -j $(JOBS) --target thermrun_fuzz tirva_model_fuzz
	$(BUILD_DIR)/test/tests/e2e/thermrun_fuzz $(BUILD_DIR)/test/examples/therm/thermrun \
	  examples/therm $(BUILD_DIR)/fuzz $(FUZZ_RUNS) $(FUZZ_SEED) $(FUZZ_JOBS)
	$(BUILD_DIR)/test/tests/compiler/fuzz/tirva_model_fuzz $(BUILD_DIR)/compiler-fuzz \
	  $(COMPILER_FUZZ_CASES) $(COMPILER_FUZZ_SEED) $(FUZZ_JOBS)

# A long campaign of random valid models (tests/compiler/codegen/
# random_models_test.cpp) on the sanitized test build: RANDOM_MODELS models
# from RANDOM_SEED, each compiled, checked for warnings, built and run. The
# files of every failing model stay in $(BUILD_DIR)/random-models/seed<n>.
RANDOM_MODELS ?= 200
RANDOM_SEED ?= 1

random-models: deps
	cmake -S . -B $(BUILD_DIR)/test -DCMAKE_BUILD_TYPE=Debug -DTIRVA_SANITIZE=ON
	cmake --build $(BUILD_DIR)/test -j $(JOBS)
	mkdir -p $(BUILD_DIR)/random-models
	RANDOM_MODELS=$(RANDOM_MODELS) RANDOM_SEED=$(RANDOM_SEED) RANDOM_KEEP=$(abspath $(BUILD_DIR))/random-models \
	  $(BUILD_DIR)/test/tests/compiler/codegen/compiler_program_tests --gtest_filter='RandomModels.*'

# The example's whole road, as a user takes it: the compiler and the runtime
# are built and installed into $(TIRVA_INSTALL_DIR); the example's model and
# data are copied into $(EXAMPLE_DIR), where `tirva therm.mdl` reads compile,
# then execute for the nominal simulation (the application's own commands
# init, simul and quit) and execute for the detection on the measures of a
# thermostat stuck on, which ends by plotting its display file against its
# measures with the application's gnuplot command (stuck_on.gp), from its
# standard input. Everything goes to tirva.log. Graphviz then draws the
# diagnosed trajectory's graph.
EXAMPLE_DIR = $(abspath $(BUILD_DIR))/example
INSTALL_TARGETS = tirvac tirvaexec vkrunt tirvasysrt itmsrt tirvabehrt tirva tirva_nelder_copy
EXAMPLE_TIME ?= 30
EXAMPLE_DETECT_TIME ?= 40

example: deps
	cmake -S . -B $(BUILD_DIR)/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR)/release -j $(JOBS) --target $(INSTALL_TARGETS)
	cmake --install $(BUILD_DIR)/release --prefix $(TIRVA_INSTALL_DIR) > /dev/null
	rm -rf $(EXAMPLE_DIR)
	mkdir -p $(EXAMPLE_DIR)/tmp $(EXAMPLE_DIR)/bin $(EXAMPLE_DIR)/C \
	  $(EXAMPLE_DIR)/runtime $(EXAMPLE_DIR)/fig $(EXAMPLE_DIR)/disp
	cp examples/therm/therm.mdl examples/therm/room.def examples/therm/therm.def examples/therm/stuck_on.gp \
	  $(EXAMPLE_DIR)/
	cp -R examples/therm/obs examples/therm/inp $(EXAMPLE_DIR)/
	cd $(EXAMPLE_DIR) && \
	  printf 'compile\nexecute nominal.dat nominal.dat\ninit\nsimul $(EXAMPLE_TIME) multi\nquit\nexecute stuck_on.dat stuck_on.dat\ninit\ndetect $(EXAMPLE_DETECT_TIME) fault1 3\ngnuplot stuck_on.gp\nquit\nquit\n' | \
	  TIRVADIR=$(TIRVA_INSTALL_DIR) $(TIRVA_INSTALL_DIR)/bin/$$(head -n1 $(TIRVA_INSTALL_DIR)/config.txt)/tirva therm.mdl \
	  > tirva.log 2>&1 || { echo "tirva failed: see $(EXAMPLE_DIR)/tirva.log"; exit 1; }
	@grep -q '^Application "therm" compiled\.' $(EXAMPLE_DIR)/tirva.log && \
	  test -x $(EXAMPLE_DIR)/bin/therm_xe || \
	  { echo "The example was not compiled and linked: see $(EXAMPLE_DIR)/tirva.log"; exit 1; }
	@echo "Compiler: tirva therm.mdl generated $$(cd $(EXAMPLE_DIR) && echo C/*.h C/*.cpp runtime/therm_rt.cpp runtime/therm_rt.h), built libtherm.a and linked bin/therm_xe in $(EXAMPLE_DIR)"
	@grep -m1 -E '^writing [0-9]+ trajectories' $(EXAMPLE_DIR)/tirva.log
	@echo "Display file: $(EXAMPLE_DIR)/disp/nominal.dat"
	@echo "  (first line: initial bounds of room.xd and room.x; then one line per time step,"
	@echo "   the bounds of both for every tracked trajectory)"
	@# Detection on the measures of a thermostat that sticks on: the diagnosis
	@# text of the isolation, the explanation kept and its time; last the
	@# pictures: the graph of the first tracked trajectory (the explanation
	@# kept) and the plot.
	@echo "Detection on stuck_on.dat (fault1, alarm threshold 3):"
	@grep -m1 '^\[{' $(EXAMPLE_DIR)/tirva.log | sed 's/^/  suspected influences: /'
	@# The answer of the detection: the explanation kept (the first one
	@# replayed can be a placement that was dropped), with its failures, the
	@# time at which it places them, its rank and the measures it misses.
	@grep -m1 '^\[placeFailures\] --> explanation kept' $(EXAMPLE_DIR)/tirva.log | \
	  sed 's/^\[placeFailures\] --> /  answer: /'
	@grep -m1 -E '^(Diagnosis completed|\[Error\])' $(EXAMPLE_DIR)/tirva.log
	@echo "Log of the session: $(EXAMPLE_DIR)/tirva.log"
	@dot -Tpng $(EXAMPLE_DIR)/htraj0.dot -o $(EXAMPLE_DIR)/htraj0.png || \
	  { echo "Graphviz could not draw $(EXAMPLE_DIR)/htraj0.dot"; exit 1; }
	@test -s $(EXAMPLE_DIR)/stuck_on.png || \
	  { echo "The application's gnuplot stuck_on.gp drew nothing: see $(EXAMPLE_DIR)/tirva.log"; exit 1; }
	@echo "Picture of the most probable trajectory tracked at the end of the run (here the explanation kept, its kept steps turned a quarter turn; see the README), from htraj0.dot:"
	@echo "  $(EXAMPLE_DIR)/htraj0.png"
	@echo "Plot of the detection's display file against its measures (room.xd; the application's"
	@echo "  command gnuplot stuck_on.gp): $(EXAMPLE_DIR)/stuck_on.png"

clean:
	rm -rf $(BUILD_DIR)
