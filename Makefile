# Top-level entry points. Each installs what is missing first.
JOBS ?= $(shell nproc)
ASAN_DIR := build/asan
RELEASE_DIR := build/release
RUN_DIR := build/run

PREFIX ?= /usr/local
INSTALL_DIR := build/install

.PHONY: deps test bench fuzz run install clean

deps:
	@./scripts/install-deps

# The sanitized build uses clang, whose libFuzzer links the fuzz entries into the same build.
SAN_CC ?= clang-14
SAN_CXX ?= clang++-14
# A folder configured with another compiler starts afresh: CMake cannot change it in place.
test: deps
	@grep -qsx 'CMAKE_CXX_COMPILER:[A-Z]*=.*$(SAN_CXX)' $(ASAN_DIR)/CMakeCache.txt || \
	  rm -rf $(ASAN_DIR)/CMakeCache.txt $(ASAN_DIR)/CMakeFiles
	@cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEXWS_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=$(SAN_CC) -DCMAKE_CXX_COMPILER=$(SAN_CXX) -DORVEXWS_FUZZ=ON \
	  -DORVEXWS_TESTS=ON -DORVEXWS_BENCH=OFF -DORVEXWS_WARNINGS_AS_ERRORS=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

bench:
	@./scripts/install-deps --bench
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DORVEXWS_TESTS=OFF -DORVEXWS_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)
	@./scripts/run-benchmarks $(RELEASE_DIR)

# Every fuzz entry and standalone fuzzer for FUZZ_SECONDS each, FUZZ_JOBS at a time (one core each).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz: deps
	@./scripts/run-fuzzers $(FUZZ_SECONDS) $(FUZZ_JOBS) $(JOBS)

run: deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEXWS_TESTS=ON -DORVEXWS_BENCH=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS) --target orvexws orvexws_demo_host
	@./scripts/run-demo $(RUN_DIR)

# Release build installed under PREFIX; DESTDIR stages it elsewhere (for packaging).
install: deps
	@cmake -S . -B $(INSTALL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEXWS_TESTS=OFF \
	  -DORVEXWS_BENCH=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(INSTALL_DIR) -j $(JOBS)
	@cmake --install $(INSTALL_DIR)

clean:
	rm -rf build
