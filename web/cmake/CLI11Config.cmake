# The batch program's command line is not part of the page: its folder is added for the table
# library only (the program itself is never built here), and this stands in for CLI11.
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
endif()
set(CLI11_FOUND TRUE)
