# cmake -DROOT=<source root> -DFOLDERS=<folder>[,<folder>...] [-DEXCLUDE=<regex>]
#       [-DSQLITE_FREE=<folder>[,<folder>...]] -P HeaderIncludes.cmake
#
# Reads the project's own "..." includes (from the root, as the build does,
# or beside the including file) and fails
#   - when headers under FOLDERS include each other in a cycle, naming the
#     headers on it;
#   - when a header under SQLITE_FREE, but not one whose path from the root
#     matches EXCLUDE, reaches <sqlite3.h>, directly or through any of the
#     project's headers, naming the chain of includes that does.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<source root> -DFOLDERS=a,b [-DEXCLUDE=regex] [-DSQLITE_FREE=a,b] "
                      "-P HeaderIncludes.cmake")
endif()
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
string(REPLACE "," ";" SQLITE_FREE "${SQLITE_FREE}")

# The headers under `folders`, but those matching the regex `exclude`, in
# `out_var`.
function(headers_under folders exclude out_var)
  set(found "")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE headers RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h")
    if(exclude)
      list(FILTER headers EXCLUDE REGEX "${exclude}")
    endif()
    list(APPEND found ${headers})
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# What `file` includes: the project's files in `files_var`, and whether it
# includes <sqlite3.h> in `sqlite_var`.
function(includes_of file files_var sqlite_var)
  set(files "")
  set(sqlite FALSE)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(beside "${file}" DIRECTORY)
  foreach(line IN LISTS lines)
    if(line MATCHES "<sqlite3\\.h>")
      set(sqlite TRUE)
    elseif(line MATCHES "\"([^\"]+)\"")
      if(EXISTS "${ROOT}/${CMAKE_MATCH_1}")
        list(APPEND files "${CMAKE_MATCH_1}")
      elseif(EXISTS "${ROOT}/${beside}/${CMAKE_MATCH_1}")
        list(APPEND files "${beside}/${CMAKE_MATCH_1}")
      endif()  # otherwise generated, or another project's
    endif()
  endforeach()
  set(${files_var} "${files}" PARENT_SCOPE)
  set(${sqlite_var} ${sqlite} PARENT_SCOPE)
endfunction()

set(failures "")

# No cycle: take away, again and again, the headers that include none of the
# rest and those that none of the rest include. What stays lies on a cycle
# (or between two).
headers_under("${FOLDERS}" "" nodes)
foreach(node IN LISTS nodes)
  includes_of("${node}" targets ignored)
  set(edges_${node} "")
  foreach(target IN LISTS targets)
    if(target IN_LIST nodes AND NOT target STREQUAL node)
      list(APPEND edges_${node} "${target}")
    endif()
  endforeach()
endforeach()
set(left ${nodes})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  set(kept "")
  foreach(node IN LISTS left)
    set(includes_left FALSE)
    foreach(target IN LISTS edges_${node})
      if(target IN_LIST left)
        set(includes_left TRUE)
        break()
      endif()
    endforeach()
    set(included_left FALSE)
    foreach(other IN LISTS left)
      if(node IN_LIST edges_${other})
        set(included_left TRUE)
        break()
      endif()
    endforeach()
    if(includes_left AND included_left)
      list(APPEND kept "${node}")
    else()
      set(changed TRUE)
    endif()
  endforeach()
  set(left ${kept})
endwhile()
if(left)
  list(JOIN left ", " cycle)
  string(APPEND failures "These headers include each other in a cycle: ${cycle}\n")
endif()

# No SQLite: follow every include, the engine's headers too.
headers_under("${SQLITE_FREE}" "${EXCLUDE}" roots)
foreach(root_header IN LISTS roots)
  set(pending "${root_header}")
  set(seen "")
  set(via_${root_header} "${root_header}")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${current}")
    includes_of("${current}" targets sqlite)
    if(sqlite)
      string(APPEND failures "SQLite's header is reachable: ${via_${current}} -> <sqlite3.h>\n")
      break()
    endif()
    foreach(target IN LISTS targets)
      if(NOT DEFINED via_${target})
        set(via_${target} "${via_${current}} -> ${target}")
      endif()
      list(APPEND pending "${target}")
    endforeach()
  endwhile()
  foreach(file IN LISTS seen)
    unset(via_${file})
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH nodes node_count)
list(LENGTH roots root_count)
message(STATUS "${node_count} headers include each other in no cycle; none of ${root_count} checked reaches <sqlite3.h>")
