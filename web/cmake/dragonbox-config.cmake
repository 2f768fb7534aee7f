# Debian's Dragonbox headers for the Emscripten build, header-only: their own folder
# (/usr/include/dragonbox-<version>), which holds nothing else.
if(NOT TARGET dragonbox::dragonbox)
  file(GLOB meltredox_dragonbox_headers /usr/include/dragonbox-*/dragonbox/dragonbox.h)
  if(NOT meltredox_dragonbox_headers)
    message(FATAL_ERROR "Dragonbox's headers are missing: scripts/deps web installs them")
  endif()
  list(GET meltredox_dragonbox_headers 0 meltredox_dragonbox_header)
  get_filename_component(meltredox_dragonbox_include ${meltredox_dragonbox_header} DIRECTORY)
  get_filename_component(meltredox_dragonbox_include ${meltredox_dragonbox_include} DIRECTORY)
  add_library(dragonbox::dragonbox INTERFACE IMPORTED)
  set_target_properties(dragonbox::dragonbox PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${meltredox_dragonbox_include}")
endif()
set(dragonbox_FOUND TRUE)
