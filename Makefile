# Thin wrapper around CMake; see README.md.
JOBS ?= $(shell nproc)
TEST_DIR := build/sanitize
RUN_DIR := build/release
BENCH_DIR := build/bench

.PHONY: test run bench lockserver clean

test:
	@bash tools/install-deps.sh test
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) --timeout 600

run:
	@bash tools/install-deps.sh run
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVORO_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)
	@if [ -x $(RUN_DIR)/app/ravoro ]; then $(RUN_DIR)/app/ravoro; \
	else echo "The ravoro program is not built yet: only its libraries and tests exist so far."; fi

bench:
	@bash tools/install-deps.sh bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVORO_TESTS=OFF -DRAVORO_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

lockserver:
	@bash tools/install-deps.sh run
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVORO_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target lockserver

clean:
	rm -rf build
