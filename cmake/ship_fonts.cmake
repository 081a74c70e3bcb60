# The fonts a Windows program falls back on, copied into fonts\ beside its
# .exe after each link, as scripts/win64-dist packs them: the build
# machine's DejaVu and Symbola (Debian's fonts-dejavu-core, fonts-symbola).
function(zeb_ship_fonts target)
  set(fonts
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fonts} $<TARGET_FILE_DIR:${target}>/fonts
    VERBATIM)
endfunction()
