# The two commands of the README: `make run` and `make test`.
# Both install what is missing (scripts/setup), configure and build.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
# Our own builds (and CI) treat warnings as errors; plain CMake does not.
WERROR     ?= -DZEB_WERROR=ON

.PHONY: all setup build run test test-unit test-asan fuzz bench clean

all: build

setup:
	@bash scripts/setup

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) -DZEB_FUZZ_DIR=$(abspath $(BUILD_FUZZ))
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/src/zeb-tty

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_FUZZ=ON -DZEB_BUILD_UI=OFF
	cmake --build $(BUILD_FUZZ) -j$(JOBS)

test-asan: setup
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug $(WERROR) -DZEB_SANITIZE=ON -DZEB_BUILD_UI=OFF
	cmake --build $(BUILD_ASAN) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD_ASAN) -L unit --output-on-failure -j$(JOBS)

# Sanitizer run of the unit tests first, then every test of the main build;
# the output ends with CTest's summary of the main build.
test: test-asan fuzz build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

bench: build
	./$(BUILD)/bench/zeb-bench

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_FUZZ)
