# cpack -G DEB (in the build folder): one package, "tempix", installing under
# /usr what cmake/Install.cmake installs. dpkg-shlibdeps turns the libraries
# that the programs and libraries load into the package's dependencies; the
# maintainer scripts register the engine in the system class registry on
# configure and take the registration away on removal.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tempix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DAO speed test programs with their COM/OLE runtime, DAO engine and DAO wrapper")
set(CPACK_PACKAGE_DESCRIPTION
  "Tempix and Rapalo measure how fast a DAO database engine can be driven, through a DAO wrapper and through DAO's interfaces directly; speedtest compares them with the fastest use of SQLite's C API, its plain use, and the C++ libraries SQLiteCpp, SOCI and Qt SQL. The package holds their COM/OLE runtime, the DAO engine over SQLite (an in-process COM server), the COM layer and the DAO wrapper as shared libraries, with the headers and the CMake package (find_package(Tempix CONFIG)) to build programs on them.")
set(TEMPIX_PACKAGE_MAINTAINER "Tempix developers <tempix@localhost>" CACHE STRING
  "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TEMPIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, which dpkg-shlibdeps cannot see: Qt SQL's SQLite driver
# (speedtest's Qt SQL contender) and a font for speedtest's charts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation")

set(TEMPIX_PACKAGE_PROGRAMS ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
set(TEMPIX_PACKAGE_LIBRARIES ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(TEMPIX_PACKAGE_ENGINE ${TEMPIX_PACKAGE_LIBRARIES}/$<TARGET_FILE_NAME:daoengine>)
set(maintainer_scripts)
foreach(script postinst prerm postrm)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script}.configured @ONLY)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/${script}
    INPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/${script}.configured
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND maintainer_scripts ${CMAKE_CURRENT_BINARY_DIR}/debian/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${maintainer_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
