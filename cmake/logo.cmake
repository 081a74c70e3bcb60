# Embeds assets/logo.png into zeb_app as a byte array (read by logo.cpp).
set(ZEB_LOGO_PNG ${PROJECT_SOURCE_DIR}/assets/logo.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZEB_LOGO_PNG})
file(READ ${ZEB_LOGO_PNG} zeb_logo_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," zeb_logo_bytes "${zeb_logo_hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" zeb_logo_bytes "${zeb_logo_bytes}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/logo_data.cpp.new
  "// Generated from assets/logo.png at configure time.\n"
  "#include <cstddef>\n#include <cstdint>\n\n"
  "namespace zeb::embedded {\n"
  "extern const std::uint8_t logo_png[];\nextern const std::size_t logo_png_size;\n"
  "const std::uint8_t logo_png[] = {\n${zeb_logo_bytes}};\n"
  "const std::size_t logo_png_size = sizeof(logo_png);\n"
  "} // namespace zeb::embedded\n")
# Rewritten only when the image changed, so nothing rebuilds needlessly.
configure_file(${CMAKE_CURRENT_BINARY_DIR}/logo_data.cpp.new ${CMAKE_CURRENT_BINARY_DIR}/logo_data.cpp COPYONLY)
target_sources(zeb_app PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/logo_data.cpp)
