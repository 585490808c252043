# Checks of the headers that other layers and outside programs include.
#
# add_header_check(<target> FOLDERS <folder>...): an object library with one
# generated translation unit per public header of each folder (every *.h but
# *_internal.h), which includes that header alone. Building it proves that
# each header compiles on its own and that none reaches SQLite's header.
function(add_header_check target)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(FILTER headers EXCLUDE REGEX "_internal\\.h$")
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} name)
      set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}/${name}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "// Generated: ${header} alone.
#include \"${header}\"
#ifdef SQLITE_VERSION
#error \"${header} reaches SQLite's header\"
#endif
")
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(${target} OBJECT ${sources})
  project_target(${target})
endfunction()

# add_header_include_test(<test> FOLDERS <folder>... SQLITE_FREE <folder>...
#                          [EXCLUDE <regex>]): a test that reads the project's
# includes (cmake/HeaderIncludes.cmake) and fails when headers under FOLDERS
# include each other in a cycle, or when a header under SQLITE_FREE (but not
# one whose path matches EXCLUDE) reaches <sqlite3.h>, naming what does.
function(add_header_include_test test)
  cmake_parse_arguments(ARG "" "EXCLUDE" "FOLDERS;SQLITE_FREE" ${ARGN})
  string(REPLACE ";" "," folders "${ARG_FOLDERS}")
  string(REPLACE ";" "," sqlite_free "${ARG_SQLITE_FREE}")
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDERS=${folders} -DSQLITE_FREE=${sqlite_free}
            -DEXCLUDE=${ARG_EXCLUDE} -P ${PROJECT_SOURCE_DIR}/cmake/HeaderIncludes.cmake)
endfunction()
