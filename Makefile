# Thin wrapper around CMake; see README.md.
JOBS ?= $(shell nproc)
TEST_DIR := build/sanitize
TSAN_DIR := build/tsan
# Tests at a time. Many wait on disk syncs and child processes rather than use a core, but the
# terminal tests time a person's typing, so by default one runs per core.
TEST_JOBS ?= $(JOBS)
# The tests of the runs that start worker threads (the host paths, the data-file layer, the
# merge sort, the closing, the stock reports, the creation of accounting entries, the toolbox's
# stock rebuild), once more under ThreadSanitizer: the binaries, one label each.
TSAN_TESTS := platform_tests runtime_tests merge_sort_tests closing_tests stockreports_tests accounting_tests toolbox_tests
TSAN_LABELS := ^(platform_tests|runtime_tests|merge_sort_tests|closing_tests|stockreports_tests|accounting_tests|toolbox_tests)$$
RUN_DIR := build/release
BENCH_DIR := build/bench
# make fuzz: every target (or those of FUZZ_TARGETS) fuzzed for FUZZ_SECONDS each with clang's
# libFuzzer, in a build of its own; see tools/fuzz.sh.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 300
FUZZ_TARGETS ?=

.PHONY: test run bench fuzz lockserver clean

# The sanitizer tests leave the cores idle for a third to a half of their time, waiting on disk
# syncs and child processes: the ThreadSanitizer build runs beside them at the lowest priority
# and takes only what they leave, so the tests' timing stays as it was.
test:
	@bash tools/install-deps.sh test
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize
	cmake --build $(TEST_DIR) -j $(JOBS)
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Tsan
	nice -n 19 cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TESTS) > $(TSAN_DIR)/build.log 2>&1 & \
	  build=$$!; \
	  ctest --test-dir $(TEST_DIR) --output-on-failure -j $(TEST_JOBS) --timeout 600; tested=$$?; \
	  wait $$build; built=$$?; \
	  cat $(TSAN_DIR)/build.log; [ $$tested -eq 0 ] && [ $$built -eq 0 ]
	ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(TEST_JOBS) --timeout 600 -L '$(TSAN_LABELS)'

run:
	@bash tools/install-deps.sh run
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVORO_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)
	$(RUN_DIR)/app/ravoro-demo "$(CURDIR)/demo"
	cd demo/start && RAVORO_DRIVES="$(CURDIR)/demo/drives.conf" RAVORO_SETTINGS="$(CURDIR)/demo/ravoro.conf" \
		"$(CURDIR)/$(RUN_DIR)/app/ravoro"

bench:
	@bash tools/install-deps.sh bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVORO_TESTS=OFF -DRAVORO_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

fuzz:
	@bash tools/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DRAVORO_TESTS=OFF -DRAVORO_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target ravoro_fuzz
	bash tools/fuzz.sh $(FUZZ_DIR)/tests/fuzz/ravoro_fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

lockserver:
	@bash tools/install-deps.sh run
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVORO_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target lockserver

clean:
	rm -rf build
