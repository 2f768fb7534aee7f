# Debian's fast_float headers for the Emscripten build, header-only, through the folder of links
# made by web/CMakeLists.txt.
if(NOT TARGET FastFloat::fast_float)
  add_library(FastFloat::fast_float INTERFACE IMPORTED)
  set_target_properties(FastFloat::fast_float PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${MELTREDOX_WEB_SYSTEM_HEADERS}")
endif()
set(FastFloat_FOUND TRUE)
