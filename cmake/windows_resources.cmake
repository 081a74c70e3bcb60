# The Windows programs' resources: the icon (assets/windows/zeb-tty.ico,
# drawn by assets/make_logo.cpp), the version information and the
# application manifest (per-monitor DPI awareness, UTF-8 as the active code
# page, common controls 6). One .rc per program, made from the template.
set(ZEB_RC_TEMPLATE ${PROJECT_SOURCE_DIR}/assets/windows/zeb-tty.rc.in)
set(ZEB_ICON ${PROJECT_SOURCE_DIR}/assets/windows/zeb-tty.ico)
set(ZEB_MANIFEST ${CMAKE_BINARY_DIR}/generated/zeb-tty.manifest)
configure_file(${PROJECT_SOURCE_DIR}/assets/windows/zeb-tty.manifest.in ${ZEB_MANIFEST} @ONLY)

function(zeb_windows_resources target description)
  set(ZEB_RC_NAME ${target})
  set(ZEB_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/generated/${target}.rc)
  configure_file(${ZEB_RC_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${ZEB_ICON};${ZEB_MANIFEST}")
endfunction()
