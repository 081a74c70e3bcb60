# Cross build for 64-bit Windows on a Debian PC: Debian's mingw-w64 (the
# posix thread model, for std::thread and std::jthread), the libraries built
# by scripts/win64-deps into ~/.cache/zeb-tty/win64, and the test programs run
# through wine. `make windows` and `make test-windows` use it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEB_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEB_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEB_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEB_TRIPLET}-windres)

# Everything static, the compiler's own libraries too: the program is one
# .exe with no DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The cached libraries, one folder each (<name>-<version>, finished ones only).
if(DEFINED ENV{ZEB_WIN64_CACHE})
  set(ZEB_WIN64_CACHE "$ENV{ZEB_WIN64_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(ZEB_WIN64_CACHE "$ENV{XDG_CACHE_HOME}/zeb-tty/win64")
else()
  set(ZEB_WIN64_CACHE "$ENV{HOME}/.cache/zeb-tty/win64")
endif()
file(GLOB zeb_done LIST_DIRECTORIES false "${ZEB_WIN64_CACHE}/*/.done")
set(zeb_prefixes)
set(zeb_pc_dirs)
foreach(done ${zeb_done})
  get_filename_component(dir ${done} DIRECTORY)
  list(APPEND zeb_prefixes ${dir})
  list(APPEND zeb_pc_dirs ${dir}/lib/pkgconfig ${dir}/share/pkgconfig)
endforeach()
set(CMAKE_FIND_ROOT_PATH /usr/${ZEB_TRIPLET} ${zeb_prefixes})
# What /usr/include is to the Linux build (stb's headers, found by path only).
foreach(dir ${zeb_prefixes})
  if(EXISTS ${dir}/include)
    list(APPEND CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${dir}/include)
    list(APPEND CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${dir}/include)
  endif()
endforeach()
set(CMAKE_PREFIX_PATH ${zeb_prefixes})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the cached Windows libraries only, never the host's.
string(REPLACE ";" ":" zeb_pc_path "${zeb_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${zeb_pc_path}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CTest starts every test program through wine (Debian's wine64 package).
find_program(ZEB_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZEB_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEB_WINE})
endif()
