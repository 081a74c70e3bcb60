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

if(EXISTS "${ZEB_IMGUI_BACKENDS}/imgui_impl_glfw.cpp")
  add_library(imgui_glfw STATIC
    ${ZEB_IMGUI_BACKENDS}/imgui_impl_glfw.cpp
    ${ZEB_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp)
  target_include_directories(imgui_glfw SYSTEM PUBLIC ${ZEB_IMGUI_BACKENDS})
  target_link_libraries(imgui_glfw PUBLIC imgui PkgConfig::GLFW OpenGL::GL ${CMAKE_DL_LIBS})
endif()
