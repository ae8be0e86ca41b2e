# The Debian package: `cpack -G DEB` in a build folder makes
# alembra_<version>_<arch>.deb from the install component `runtime` alone
# (the executables and their manual pages), with the README, NEWS, the
# copyright file and a changelog made from NEWS under /usr/share/doc/alembra.
# Everything installed with COMPONENT runtime joins the package; other
# components stay out of it.
# scripts/package.sh configures a build for it and runs CPack.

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

set(CPACK_PACKAGE_NAME alembra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive console calculator for routine chemistry")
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
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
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
# match).
file(READ ${PROJECT_SOURCE_DIR}/NEWS.md alembra_news)
string(REGEX MATCH "\n## [^\n]*\n\n(- [^#]*)" alembra_news_items "${alembra_news}")
if(NOT alembra_news_items)
  message(FATAL_ERROR "NEWS.md has no section of items for the changelog")
endif()
string(REGEX REPLACE "\n+$" "" alembra_news_items "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n)- " "\\1  * " alembra_news_items "${alembra_news_items}")
string(REGEX REPLACE "\n  ([^ *])" "\n    \\1" alembra_news_items "${alembra_news_items}")
set(CPACK_ALEMBRA_CHANGELOG_ENTRY "${alembra_news_items}")

include(CPack)
