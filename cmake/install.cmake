# `cmake --install build --prefix PREFIX`: the programs in bin/, the component
# library in lib/, the site files in share/zelvo_qx/site, an example
# configuration in etc/zelvo_qx/, and empty var/lib/zelvo_qx (catalogue) and
# var/log/zelvo_qx (error log). The programs find the library through a
# relative RPATH ($ORIGIN/../lib), so the installed tree works wherever it is
# copied or moved; the example configuration names its files relative to its
# own folder for the same reason.
include(GNUInstallDirs)

file(RELATIVE_PATH ZELVO_BIN_TO_LIB
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set(ZELVO_CONFIG_DIR ${CMAKE_INSTALL_SYSCONFDIR}/zelvo_qx)
set(ZELVO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zelvo_qx)
set(ZELVO_CATALOGUE_DIR ${CMAKE_INSTALL_LOCALSTATEDIR}/lib/zelvo_qx)
set(ZELVO_LOG_DIR ${CMAKE_INSTALL_LOCALSTATEDIR}/log/zelvo_qx)

# Paths of the example configuration, relative to its folder as installed
# under any prefix (the relative layout of the folders is what matters).
set(ZELVO_PREFIX_FROM_CONFIG "../..")
set(ZELVO_SITE_ROOT "${ZELVO_PREFIX_FROM_CONFIG}/${ZELVO_DATA_DIR}/site")
set(ZELVO_CATALOGUE_FILE "${ZELVO_PREFIX_FROM_CONFIG}/${ZELVO_CATALOGUE_DIR}/catalogue.db")
set(ZELVO_LOGDIR "${ZELVO_PREFIX_FROM_CONFIG}/${ZELVO_LOG_DIR}")
set(ZELVO_REGISTRY_DIR "${ZELVO_PREFIX_FROM_CONFIG}/${ZELVO_CATALOGUE_DIR}/registry")
configure_file(${CMAKE_SOURCE_DIR}/contrib/site.toml.in ${CMAKE_BINARY_DIR}/contrib/site.toml @ONLY)

# The service files name the installed paths in full.
set(ZELVO_FULL_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(ZELVO_FULL_CONFIG_FILE ${CMAKE_INSTALL_FULL_SYSCONFDIR}/zelvo_qx/site.toml)
set(ZELVO_FULL_CATALOGUE_DIR ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/zelvo_qx)
set(ZELVO_FULL_LOG_DIR ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/log/zelvo_qx)
foreach(file IN ITEMS zelvo-serve.service zelvo-serve.logrotate zelvo-collect.service
                     zelvo-collect.timer)
  configure_file(${CMAKE_SOURCE_DIR}/contrib/${file}.in ${CMAKE_BINARY_DIR}/contrib/${file} @ONLY)
endforeach()

foreach(program IN ITEMS zelvo-serve zelvo-render zelvo-catalogue zelvo-regsvr)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${ZELVO_BIN_TO_LIB}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(TARGETS zelvo_qx LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/site/ DESTINATION ${ZELVO_DATA_DIR}/site)
install(FILES ${CMAKE_BINARY_DIR}/contrib/site.toml DESTINATION ${ZELVO_CONFIG_DIR})
install(FILES ${CMAKE_BINARY_DIR}/contrib/zelvo-serve.service
              ${CMAKE_BINARY_DIR}/contrib/zelvo-serve.logrotate
              ${CMAKE_BINARY_DIR}/contrib/zelvo-collect.service
              ${CMAKE_BINARY_DIR}/contrib/zelvo-collect.timer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvo_qx/examples)
install(DIRECTORY DESTINATION ${ZELVO_CATALOGUE_DIR})
install(DIRECTORY DESTINATION ${ZELVO_LOG_DIR})
