# What an installation carries beside the programs and the library: the licence and the notices
# of what the binaries contain, the citation, the changelog, the guides, the examples and the
# validation's experiments; and the .deb that CPack makes of it all:
#   cmake -S . -B build-deb -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DMELTREDOX_BUILD_TESTS=OFF
#   cmake --build build-deb && cpack --config build-deb/CPackConfig.cmake -G DEB
# (scripts/release does this, and installs and runs the package it made).
include(GNUInstallDirs)

set(meltredox_documents
  ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md
  ${PROJECT_SOURCE_DIR}/CITATION.cff
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/README.md)
install(FILES ${meltredox_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT meltredox_documents)
# Debian's place for a package's licence: the project's, then the notices of the libraries whose
# code the programs contain.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE meltredox_license_text)
file(READ ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md meltredox_notices_text)
file(WRITE ${PROJECT_BINARY_DIR}/copyright "${meltredox_license_text}\n${meltredox_notices_text}")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT meltredox_documents)
# The guides beside the README, whose links point into docs/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  COMPONENT meltredox_documents)
file(GLOB meltredox_example_tables ${PROJECT_SOURCE_DIR}/examples/*.csv)
install(FILES ${meltredox_example_tables} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  COMPONENT meltredox_documents)
install(FILES ${PROJECT_SOURCE_DIR}/examples/library/CMakeLists.txt
  ${PROJECT_SOURCE_DIR}/examples/library/redox_example.c
  ${PROJECT_SOURCE_DIR}/examples/library/redox_example.cpp
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/library COMPONENT meltredox_documents)
install(FILES ${PROJECT_SOURCE_DIR}/validation/experiments.csv
  ${PROJECT_SOURCE_DIR}/validation/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/meltredox/validation COMPONENT meltredox_documents)

set(CPACK_PACKAGE_NAME meltredox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The meltredox developers")
set(CPACK_PACKAGE_CONTACT "The meltredox developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # meltredox_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_LICENSE ${MELTREDOX_LICENSE})
# The libraries the programs and libmeltredox.so link, found by dpkg-shlibdeps; the shared
# library's own shlibs file and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGE_DESCRIPTION "The ionic-polymerisation model of Moretti (2005) for the \
Fe3+/Fe2+ ratio and the oxygen fugacity of hydrous silicate melts, with the published models of \
Kress & Carmichael (1991), Borisov et al. (2018), O'Neill et al. (2018) and Putirka (2016) beside \
it: meltredox, an interactive calculator; meltredox-batch, whole CSV tables with Monte Carlo error \
bars; and the C++ and C library with its headers and CMake package (find_package(meltredox)).")
include(CPack)
