# Debian's fmt headers for the Emscripten build, header-only. Debian's own package file would
# put /usr/include, with glibc's headers, on the include path; this one offers the fmt folder
# alone, through a folder of links made by web/CMakeLists.txt.
if(NOT TARGET fmt::fmt-header-only)
  add_library(fmt::fmt-header-only INTERFACE IMPORTED)
  set_target_properties(fmt::fmt-header-only PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${MELTREDOX_WEB_SYSTEM_HEADERS}"
    INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
endif()
set(fmt_FOUND TRUE)
