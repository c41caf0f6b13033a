# Run by CPack on the gathered files before it makes the package: what Debian asks beyond the
# install rules, the package's own changelog and compressed manual pages. Both are compressed
# without a time stamp, so that the same build gives the same package.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
configure_file("${CPACK_ZEL_CHANGELOG}" "${usr}/share/doc/zelresize/changelog.Debian" @ONLY)
file(GLOB pages "${usr}/share/man/man*/*.[1-9]")
foreach(file "${usr}/share/doc/zelresize/changelog.Debian" ${pages})
  execute_process(COMMAND gzip --best --no-name --force "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
