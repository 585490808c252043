# What `cmake --install <build> --prefix <P>` puts where:
#   <P>/bin/                   oleregsvr, tempix, rapalo, speedtest, speedtest_bestc
#   <P>/<libdir>/              libole, libcom, libdao_wrapper, libdaoengine
#   <P>/<libdir>/tempix/       the system class registry, where the install
#                              registers the engine (platform/ole/ClassRegistry.h)
#   <P>/include/tempix/        the public headers, by their include paths
#                              (platform/ole/X.h, platform/dao/X.h, com/X.h, dao/X.h)
#   <P>/<libdir>/cmake/Tempix/ the CMake package: find_package(Tempix CONFIG)
#                              gives Tempix::ole, Tempix::dao_interfaces,
#                              Tempix::com and Tempix::dao_wrapper
# Programs find the libraries through their RPATH ($ORIGIN/../<libdir>), the
# libraries each other through theirs ($ORIGIN), wherever <P> is.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TEMPIX_INCLUDE_FOLDER ${CMAKE_INSTALL_INCLUDEDIR}/tempix)
set(TEMPIX_PACKAGE_FOLDER ${CMAKE_INSTALL_LIBDIR}/cmake/Tempix)
file(RELATIVE_PATH libraries_from_programs /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})

set(library_targets ole com dao_wrapper)
set(program_targets oleregsvr tempix rapalo speedtest speedtest_bestc)
foreach(program IN LISTS program_targets)
  if(NOT TARGET ${program})
    list(REMOVE_ITEM program_targets ${program})
  endif()
endforeach()

set_target_properties(${library_targets} daoengine PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(${program_targets} PROPERTIES INSTALL_RPATH "$ORIGIN/${libraries_from_programs}")

install(TARGETS ${library_targets} dao_interfaces EXPORT TempixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${TEMPIX_INCLUDE_FOLDER})
install(TARGETS daoengine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ${program_targets} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# tempix_install_headers(<folder> [PRIVATE <header>...]): the folder's
# headers but its *_internal.h and the PRIVATE ones, under the same path.
function(tempix_install_headers folder)
  cmake_parse_arguments(ARG "" "" "PRIVATE" ${ARGN})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER headers EXCLUDE REGEX "_internal\\.h$")
  if(ARG_PRIVATE)
    list(REMOVE_ITEM headers ${ARG_PRIVATE})
  endif()
  list(TRANSFORM headers PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
  install(FILES ${headers} DESTINATION ${TEMPIX_INCLUDE_FOLDER}/${folder})
endfunction()
tempix_install_headers(platform/ole)
tempix_install_headers(platform/dao)
tempix_install_headers(com)
tempix_install_headers(dao PRIVATE DDSharedMembers.h)

install(EXPORT TempixTargets NAMESPACE Tempix:: DESTINATION ${TEMPIX_PACKAGE_FOLDER})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TempixConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TempixConfig.cmake
  INSTALL_DESTINATION ${TEMPIX_PACKAGE_FOLDER})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TempixConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TempixConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/TempixConfigVersion.cmake
  DESTINATION ${TEMPIX_PACKAGE_FOLDER})

# The engine is registered in the installed runtime's system registry, by the
# installed oleregsvr. A staged install (DESTDIR, as cpack makes) registers
# nothing: the paths are not yet where the files will live, and the Debian
# package's postinst registers instead.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(
      COMMAND \${CMAKE_COMMAND} -E env --unset=OLE_CLASS_REGISTRY
              \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:oleregsvr>\"
              \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:daoengine>\"
      RESULT_VARIABLE registered)
    if(NOT registered EQUAL 0)
      message(FATAL_ERROR \"Registering the engine failed (oleregsvr exit \${registered})\")
    endif()
  endif()")
