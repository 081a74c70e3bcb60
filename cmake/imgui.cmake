# Dear ImGui built from Debian's source package (fetched by scripts/setup into
# .cache/imgui) with 32-bit characters and FreeType, so emoji labels render,
# and with its test-engine hooks, through which the UI tests see the items
# (src/app/ui/hooks; nothing is called while no observer is set).
set(ZEB_IMGUI_DIR "${PROJECT_SOURCE_DIR}/.cache/imgui" CACHE PATH "Dear ImGui source folder")
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

if(EXISTS "${ZEB_IMGUI_DIR}/imgui.h")
  add_library(imgui STATIC
    ${ZEB_IMGUI_DIR}/imgui.cpp
    ${ZEB_IMGUI_DIR}/imgui_draw.cpp
    ${ZEB_IMGUI_DIR}/imgui_tables.cpp
    ${ZEB_IMGUI_DIR}/imgui_widgets.cpp
    ${ZEB_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp
    ${PROJECT_SOURCE_DIR}/src/app/ui/hooks/test_engine.cpp)
  target_include_directories(imgui SYSTEM PUBLIC ${ZEB_IMGUI_DIR} ${ZEB_IMGUI_DIR}/misc/freetype)
  target_include_directories(imgui PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(imgui PUBLIC IMGUI_USE_WCHAR32 IMGUI_ENABLE_FREETYPE IMGUI_DISABLE_OBSOLETE_FUNCTIONS
                                          IMGUI_ENABLE_TEST_ENGINE)
  target_link_libraries(imgui PUBLIC PkgConfig::FREETYPE)
  if(WIN32)
    # The input method's window placed at the text cursor (imm32), as the
    # toolkit does by default with Microsoft's compiler.
    target_compile_definitions(imgui PRIVATE IMGUI_ENABLE_WIN32_DEFAULT_IME_FUNCTIONS)
    target_link_libraries(imgui PUBLIC imm32)
  endif()
  set(ZEB_IMGUI_BACKENDS ${ZEB_IMGUI_DIR}/backends)
  set(ZEB_IMGUI_WIDE ON)
else()
  message(WARNING "Dear ImGui source not found in ${ZEB_IMGUI_DIR}: using Debian's prebuilt "
                  "libimgui-dev, whose 16-bit characters cannot draw symbols above U+FFFF "
                  "and which has no test-engine hooks for the UI tests")
  find_path(ZEB_IMGUI_INC imgui.h PATH_SUFFIXES imgui REQUIRED)
  find_library(ZEB_IMGUI_LIB imgui REQUIRED)
  add_library(imgui INTERFACE)
  target_include_directories(imgui SYSTEM INTERFACE ${ZEB_IMGUI_INC})
  target_link_libraries(imgui INTERFACE ${ZEB_IMGUI_LIB} PkgConfig::FREETYPE)
  # The observer functions still have to exist; a prebuilt toolkit never
  # calls the hooks, so the UI tests find no items with it.
  add_library(imgui_hooks STATIC ${PROJECT_SOURCE_DIR}/src/app/ui/hooks/test_engine.cpp)
  target_include_directories(imgui_hooks SYSTEM PRIVATE ${ZEB_IMGUI_INC})
  target_include_directories(imgui_hooks PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(imgui_hooks PRIVATE ${ZEB_IMGUI_LIB})
  target_link_libraries(imgui INTERFACE imgui_hooks)
  set(ZEB_IMGUI_BACKENDS ${ZEB_IMGUI_INC}/backends)
  set(ZEB_IMGUI_WIDE OFF)
endif()

# The OpenGL loader of ImGui 1.86 (imgui_impl_opengl3_loader.h) declares its
# table of functions one entry short (ptr[53] for 54 names) and fills all 54:
# a write past the array, which stops the sanitizer build's window. The
# renderer and its loader are compiled from a copy in the build folder with
# the table as long as the list of names (the renderer includes the loader
# from its own folder, so the copy must sit beside a copy of it).
function(zeb_fixed_gl_loader backends out_dir)
  file(READ "${backends}/imgui_impl_opengl3_loader.h" loader)
  string(REGEX MATCH "GL3WglProc ptr\\[([0-9]+)\\];" table "${loader}")
  set(declared "${CMAKE_MATCH_1}")
  string(REGEX MATCH "static const char \\*proc_names\\[\\] = {[^}]*}" names "${loader}")
  string(REGEX MATCHALL "\"gl[A-Za-z0-9]+\"" name_list "${names}")
  list(LENGTH name_list count)
  if(declared AND count GREATER declared)
    string(REPLACE "${table}" "GL3WglProc ptr[${count}];" loader "${loader}")
    message(STATUS "ImGui's OpenGL loader: table of ${declared} entries for ${count} names, built with ${count}")
  endif()
  file(WRITE "${out_dir}/imgui_impl_opengl3_loader.h.new" "${loader}")
  file(COPY_FILE "${out_dir}/imgui_impl_opengl3_loader.h.new" "${out_dir}/imgui_impl_opengl3_loader.h" ONLY_IF_DIFFERENT)
  file(COPY_FILE "${backends}/imgui_impl_opengl3.cpp" "${out_dir}/imgui_impl_opengl3.cpp" ONLY_IF_DIFFERENT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${backends}/imgui_impl_opengl3_loader.h" "${backends}/imgui_impl_opengl3.cpp")
endfunction()

if(EXISTS "${ZEB_IMGUI_BACKENDS}/imgui_impl_glfw.cpp")
  set(zeb_gl_dir "${CMAKE_CURRENT_BINARY_DIR}/imgui_gl")
  file(MAKE_DIRECTORY "${zeb_gl_dir}")
  zeb_fixed_gl_loader("${ZEB_IMGUI_BACKENDS}" "${zeb_gl_dir}")
  add_library(imgui_glfw STATIC
    ${ZEB_IMGUI_BACKENDS}/imgui_impl_glfw.cpp
    ${zeb_gl_dir}/imgui_impl_opengl3.cpp)
  target_include_directories(imgui_glfw SYSTEM PUBLIC ${ZEB_IMGUI_BACKENDS})
  target_include_directories(imgui_glfw SYSTEM PRIVATE ${zeb_gl_dir})
  target_link_libraries(imgui_glfw PUBLIC imgui PkgConfig::GLFW OpenGL::GL ${CMAKE_DL_LIBS})
endif()
