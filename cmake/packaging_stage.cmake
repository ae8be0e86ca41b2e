# Run by CPack on the staged trees of the Debian packages, before they are
# packed: compresses every manual page and writes the changelog beside each
# package's copyright file, both as Debian keeps them (gzip -9n: best
# compression, no name or time). The changelog is the source's, named
# alembra in every package.

file(GLOB_RECURSE alembra_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(page IN LISTS alembra_staged)
  if(page MATCHES "/share/man/man[^/]*/[^/]*$" AND NOT page MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

foreach(copyright IN LISTS alembra_staged)
  if(NOT copyright MATCHES "/share/doc/[^/]+/copyright$")
    continue()
  endif()
  get_filename_component(doc_dir "${copyright}" DIRECTORY)
  # The date of the build, or SOURCE_DATE_EPOCH when that is set.
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE "${doc_dir}/changelog"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

${CPACK_ALEMBRA_CHANGELOG_ENTRY}

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
  execute_process(COMMAND gzip -9nf "${doc_dir}/changelog" COMMAND_ERROR_IS_FATAL ANY)
  # A written file takes its mode from the umask of the one who builds.
  file(CHMOD "${doc_dir}/changelog.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
