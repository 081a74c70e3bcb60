# The one version number, the project's (CMakeLists.txt): a header for the
# code (util/version.h in the build folder, part of zeb_util), and for the
# Windows resources the four numbers a VERSIONINFO block takes.
set(ZEB_VERSION ${PROJECT_VERSION})
set(ZEB_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(ZEB_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(ZEB_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(WRITE ${ZEB_GENERATED_DIR}/util/version.h.new
  "#pragma once\n"
  "// Generated from the project's version (CMakeLists.txt) at configure time.\n"
  "namespace zeb {\n"
  "inline constexpr const char* VERSION = \"${ZEB_VERSION}\";\n"
  "} // namespace zeb\n")
# Rewritten only when the version changed, so nothing rebuilds needlessly.
configure_file(${ZEB_GENERATED_DIR}/util/version.h.new ${ZEB_GENERATED_DIR}/util/version.h COPYONLY)
