# The two commands of the README: `make run` and `make test`.
# Both install what is missing (scripts/setup, also `make setup`), configure
# and build; the other targets take the packages as installed.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_TSAN ?= build-tsan
BUILD_ARM64 ?= build-arm64
BUILD_WIN64 ?= build-win64
JOBS       ?= $(shell nproc)
# Our own builds (and CI) treat warnings as errors; plain CMake does not.
WERROR     ?= -DZEB_WERROR=ON

.PHONY: all setup build run test test-unit test-asan test-tsan test-arm64 windows test-windows fuzz bench clean

all: build

setup:
	@bash scripts/setup

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) -DZEB_FUZZ_DIR=$(abspath $(BUILD_FUZZ))
	cmake --build $(BUILD) -j$(JOBS)

run: setup
	@$(MAKE) --no-print-directory build
	./$(BUILD)/src/zeb-tty

# The unit tests of the main build only.
test-unit: build
	ctest --test-dir $(BUILD) -L unit --output-on-failure -j$(JOBS)

fuzz:
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_FUZZ=ON -DZEB_BUILD_UI=OFF
	cmake --build $(BUILD_FUZZ) -j$(JOBS) --target fuzzers

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the end-to-end tests labelled "asan": the real window (OpenGL under Xvfb),
# once, in screenshot mode. That one runs without the leak check: the
# system's OpenGL and X libraries keep a few blocks to the end, from code
# that is unloaded by then and cannot be named in a suppression.
test-asan:
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug $(WERROR) -DZEB_SANITIZE=ON -DZEB_BUILD_UI=ON
	cmake --build $(BUILD_ASAN) -j$(JOBS) --target tests_unit tests_asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD_ASAN) -L unit --output-on-failure -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD_ASAN) -L asan --output-on-failure

# ThreadSanitizer over the tests of the folders labelled "tsan" (sound card,
# receive path). libpulse is not instrumented: tests/tsan.supp covers it, and
# only it. Left out: the command-line tool's long decode (one thread, 30 times
# slower under TSan). -O1 -g1 compiles faster than RelWithDebInfo, still
# with lines in the reports. ASLR off where allowed, for kernels whose
# mappings TSan cannot take.
HAVE_TSAN = $(shell echo 'int main(){}' | $${CXX:-c++} -fsanitize=thread -x c++ - -o /dev/null 2>/dev/null && echo yes)
NO_ASLR   = $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)
test-tsan:
	cmake -S . -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" $(WERROR) -DZEB_TSAN=ON -DZEB_BUILD_UI=OFF
	cmake --build $(BUILD_TSAN) -j$(JOBS) --target tests_tsan
	TSAN_OPTIONS="suppressions=$(abspath tests/tsan.supp)" $(NO_ASLR) \
	  ctest --test-dir $(BUILD_TSAN) -L tsan -E '^E2eCli\.' --output-on-failure -j$(JOBS)

# The core libraries and their unit tests cross-built for 64-bit ARM
# (Raspberry Pi) and run under qemu-user; without debug information, which
# takes a third of its build time.
test-arm64:
	cmake -S . -B $(BUILD_ARM64) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) -DZEB_CORE_ONLY=ON -DZEB_BUILD_UI=OFF \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/toolchain-aarch64-linux-gnu.cmake)
	cmake --build $(BUILD_ARM64) -j$(JOBS)
	ctest --test-dir $(BUILD_ARM64) -L unit --output-on-failure -j$(JOBS)

# The Windows program, cross-built with mingw-w64 (statically: no DLLs) and
# packed into dist/zeb-tty-{version}-win64.zip and the installer
# dist/zeb-tty-setup-{version}.exe (NSIS). The tools are installed on request
# only (scripts/setup --windows), the libraries built once into
# ~/.cache/zeb-tty/win64 (scripts/win64-deps). Without debug information, as
# for ARM64.
WIN64_CMAKE = -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) -DZEB_BUILD_UI=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/toolchain-mingw64.cmake)
windows:
	@bash scripts/setup --windows
	@JOBS=$(JOBS) bash scripts/win64-deps
	cmake -S . -B $(BUILD_WIN64) $(WIN64_CMAKE)
	cmake --build $(BUILD_WIN64) -j$(JOBS)
	bash scripts/win64-dist $(BUILD_WIN64) dist

# The unit tests of the Windows build under wine, one wine start per test
# program. The wine prefix lives outside the clone and is made once. Then the
# tests that judge the Windows programs from Linux (label "wine": a display,
# a sound server, a serial port on a pseudo-terminal), one at a time since
# they share the prefix's %APPDATA%; then the Linux interoperability tests
# with minimodem and the decoded texts pinned byte for byte (tests/cli/golden),
# run against the Windows zeb-tty-cli.exe.
WINE_ENV = WINEPREFIX=$${ZEB_WINEPREFIX:-$$HOME/.cache/zeb-tty/wine} WINEDEBUG=-all
test-windows: windows build
	@$(WINE_ENV) bash scripts/win64-ready --boot
	$(WINE_ENV) ctest --test-dir $(BUILD_WIN64) -L unit --output-on-failure -j$(JOBS)
	$(WINE_ENV) ZEB_WIN64_BUILD=$(abspath $(BUILD_WIN64)) ctest --test-dir $(BUILD) -L wine --output-on-failure
	$(WINE_ENV) ZEB_CLI_EMULATOR=$$(bash scripts/win64-ready --wine) ZEB_CLI_EXE=$(abspath $(BUILD_WIN64))/src/zeb-tty-cli.exe \
	  sh -c './$(BUILD)/tests/cli/cli_minimodem_tests && ./$(BUILD)/tests/cli/cli_golden_tests'

# Sanitizer run of the unit tests first, then the ARM64 and Windows cross
# runs, then every test of the main build; the output ends with CTest's
# summary of the main build.
test: setup
	@$(MAKE) --no-print-directory test-asan $(if $(HAVE_TSAN),test-tsan) fuzz build
	@$(if $(HAVE_TSAN),true,echo "make test: no ThreadSanitizer in this compiler, test-tsan left out")
	@if bash scripts/arm64-ready; then $(MAKE) --no-print-directory test-arm64; \
	else echo "test: ARM64 run SKIPPED: cross compiler, qemu-aarch64 or arm64 libraries missing (scripts/setup installs them)"; fi
	@if bash scripts/setup --windows && bash scripts/win64-ready; then $(MAKE) --no-print-directory test-windows; \
	else echo "test: Windows run SKIPPED: mingw-w64 or wine could not be installed (scripts/setup --windows)"; fi
	ctest --test-dir $(BUILD) -LE wine --output-on-failure -j$(JOBS)

bench: build
	./$(BUILD)/bench/zeb-bench

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_FUZZ) $(BUILD_ARM64) $(BUILD_WIN64)
