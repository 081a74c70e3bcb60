# Cross build for 64-bit ARM (Raspberry Pi OS 64-bit, Debian arm64) on a Debian
# PC: Debian's cross compiler, the arm64 -dev packages installed side by side
# through multiarch (/usr/lib/aarch64-linux-gnu, headers shared in /usr/include),
# and the test programs run through qemu-user. `make test-arm64` uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZEB_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZEB_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZEB_TRIPLET}-g++)
# Makes find_package and find_library look in the multiarch folder first.
set(CMAKE_LIBRARY_ARCHITECTURE ${ZEB_TRIPLET})
# Debian's wrapper reads only the arm64 .pc files.
set(PKG_CONFIG_EXECUTABLE ${ZEB_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for arm64")

# CTest and gtest_discover_tests start every test program through this.
# The loader and the C library must come from one build, or threads hang:
# with Debian's arm64 libc installed (multiarch, which the arm64 -dev packages
# bring) all of them come from the host root; otherwise from the cross
# compiler's own copy (-L).
find_program(ZEB_QEMU_AARCH64 qemu-aarch64 REQUIRED)
if(EXISTS /lib/ld-linux-aarch64.so.1)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEB_QEMU_AARCH64} -L /)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEB_QEMU_AARCH64} -L /usr/${ZEB_TRIPLET})
endif()
