# The Debian packages: `cpack -G DEB` in a build folder makes one package per
# install component, each <name>_<version>_<arch>.deb:
#   alembra          runtime      the executables and their manual pages, with
#                                 the README and NEWS
#   libalembra0      shlib        the shared library libalembra.so.0
#   libalembra-dev   development  the headers, the static library, the link
#                                 name libalembra.so, the CMake package and the
#                                 pkg-config file
#   python3-alembra  python       the Python package alembra
# Each has the copyright file and a changelog made from NEWS under
# /usr/share/doc/<name>. scripts/package.sh configures a build for them and
# runs CPack.

include(GNUInstallDirs)

set(CPACK_PACKAGE_CONTACT "the Alembra authors <alembra@example.org>")

# The executables and manual pages are installed as COMPONENT runtime where
# they are defined.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README
        COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME NEWS
        COMPONENT runtime)

# The copyright file in the machine-readable format, its holder and licence
# text taken from LICENSE: the text after the copyright line, each line
# indented by one space and each empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE alembra_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" alembra_copyright_line "${alembra_license}")
set(alembra_copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" alembra_license_body "${alembra_license}")
string(REGEX REPLACE "\n+$" "" alembra_license_body "${alembra_license_body}")
string(REPLACE "\n\n" "\n.\n" alembra_license_body "${alembra_license_body}")
string(REPLACE "\n" "\n " alembra_license_body " ${alembra_license_body}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Alembra
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${alembra_copyright}
License: Expat
${alembra_license_body}
")
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT runtime)

# The packages of the library, where it is built.
set(alembra_library_packages)
if(TARGET alembra_shared)
  list(APPEND alembra_library_packages shlib:libalembra0 development:libalembra-dev)
endif()
if(TARGET alembra_python)
  list(APPEND alembra_library_packages python:python3-alembra)
endif()
foreach(entry ${alembra_library_packages})
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME alembra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description, its summary the first line. (CPack would put
# one summary, CPACK_PACKAGE_DESCRIPTION_SUMMARY, before every package's
# description: it is left at CPack's default, which CPack puts nowhere.)
set(alembra_summary "interactive console calculator for routine chemistry")
set(CPACK_PACKAGE_DESCRIPTION
    "Alembra answers one line at a time: the data of an element, the formula
weight and common name of a compound, the moles, grams and litres at STP of
an amount of a substance, and gas-law problems solved in a short dialogue.
The console program, alembra, edits lines at a terminal and says below
each line as it is typed what it will be read as. alembra-batch gives the
same answers to scripts, as plain text or JSON Lines, with an exit status
that says whether every line was answered, and solves gas laws from the
command line.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime)
set(CPACK_COMPONENTS_GROUPING IGNORE)  # a package for each component
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME alembra)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${alembra_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
set(alembra_library_description
"Alembra works out the data of an element, the formula weight, Hill formula
and composition of a compound written as the console reads it or as chemists
write it, the moles, grams and litres at STP of an amount of a substance, and
gas-law problems, with the same answers as the Alembra console program.")
if(TARGET alembra_shared)
  list(APPEND CPACK_COMPONENTS_ALL shlib development)
  set(CPACK_DEBIAN_SHLIB_PACKAGE_NAME libalembra0)
  set(CPACK_DEBIAN_SHLIB_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_SHLIB_DESCRIPTION
      "routine chemistry calculations (shared library)\n${alembra_library_description}\n.\nThis package holds the shared library.")
  # The shlibs file that tells dpkg-shlibdeps which package holds
  # libalembra.so.0, and the trigger that runs ldconfig once the package is
  # in place.
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/shlibs
       "libalembra ${PROJECT_VERSION_MAJOR} libalembra0 (>= ${PROJECT_VERSION})\n")
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/triggers "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_SHLIB_PACKAGE_CONTROL_EXTRA
      ${CMAKE_BINARY_DIR}/packaging/shlibs ${CMAKE_BINARY_DIR}/packaging/triggers)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libalembra-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "routine chemistry calculations (development files)\n${alembra_library_description}\n.\nThis package holds the C and C++ headers, the static library, the CMake\npackage and the pkg-config file.")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
      "libalembra0 (= ${PROJECT_VERSION}), libgmp-dev")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
endif()
if(TARGET alembra_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-alembra)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "routine chemistry calculations (Python 3)\n${alembra_library_description}\n.\nThis package holds the Python 3 package alembra, which weighs many\nformulas at once into numpy arrays and gives compositions as pandas tables.")
  # The module is built for one version of Python 3.
  # dpkg-shlibdeps finds libalembra.so.0 in the build folder; the dependency
  # on its package, which it cannot know, is given here.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "libalembra0 (= ${PROJECT_VERSION}), python3 (>= ${ALEMBRA_PYTHON_VERSION}~), python3 (<< ${ALEMBRA_PYTHON_NEXT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-numpy, python3-pandas")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the libraries the executables load
set(CPACK_STRIP_FILES ON)
# Modes as Debian expects them, whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Compresses the manual pages and writes the changelog in the staged tree.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/packaging_stage.cmake)
# The changelog entry: the newest section of NEWS.md, its items as the
# entry's items ("- " becomes "  * ", the lines that go on are indented to
# match). The section ends at the next "#", so its items hold none.
file(READ ${PROJECT_SOURCE_DIR}/NEWS.md alembra_news)
string(REGEX MATCH "\n## [^\n]*\n\n(- [^#]*)" alembra_news_items "${alembra_news}")
if(NOT alembra_news_items)
  message(FATAL_ERROR "NEWS.md has no section of items for the changelog")
endif()
string(REGEX REPLACE "\n+$" "" alembra_news_items "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n)- " "\\1  * " alembra_news_items "${alembra_news_items}")
string(REGEX REPLACE "\n  ([^ *])" "\n    \\1" alembra_news_items "${alembra_news_items}")
# CPack writes the entry into its configuration file inside double quotes.
string(REPLACE "\"" "\\\"" alembra_news_items "${alembra_news_items}")
set(CPACK_ALEMBRA_CHANGELOG_ENTRY "${alembra_news_items}")

include(CPack)
