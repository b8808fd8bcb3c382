# Top-level entry points. Each installs what is missing first.
JOBS ?= $(shell nproc)
ASAN_DIR := build/asan
RELEASE_DIR := build/release

.PHONY: deps test bench clean

deps:
	@./scripts/install-deps

test: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEXWS_SANITIZE=ON \
	  -DORVEXWS_TESTS=ON -DORVEXWS_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DORVEXWS_TESTS=OFF -DORVEXWS_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)
	@./scripts/run-benchmarks $(RELEASE_DIR)

clean:
	rm -rf build
