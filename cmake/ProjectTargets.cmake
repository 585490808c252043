# Per-target settings shared by every target of the project: the include root,
# C++20 (for the targets' users too), warnings as errors, hidden visibility,
# and the sanitizers when asked for.

set(TEMPIX_WARNINGS
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wconversion
  -Wformat=2
  -Wimplicit-fallthrough)

# project_target(<target> [NO_WARNINGS_AS_ERRORS] [NO_SANITIZERS])
# NO_SANITIZERS: for a module that programs built without them load.
function(project_target target)
  cmake_parse_arguments(ARG "NO_WARNINGS_AS_ERRORS;NO_SANITIZERS" "" "" ${ARGN})
  get_target_property(kind ${target} TYPE)
  # Installed, the include root is the package's (cmake/Install.cmake).
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
    target_compile_features(${target} INTERFACE cxx_std_20)
    return()
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set(warnings ${TEMPIX_WARNINGS})
  if(ARG_NO_WARNINGS_AS_ERRORS)
    list(REMOVE_ITEM warnings -Werror)
  endif()
  target_compile_options(${target} PRIVATE ${warnings})
  if(kind STREQUAL "SHARED_LIBRARY")
    # Calls inside a library stay direct and inlinable: its exported
    # functions are not meant to be replaced by another library's.
    target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  endif()
  # Every symbol bound when the program starts, so that the first call of a
  # library function costs no lookup in the middle of a run.
  target_link_options(${target} PRIVATE LINKER:-z,now)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  if(TEMPIX_SANITIZE AND NOT ARG_NO_SANITIZERS)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# project_test(<target> SOURCES ... LIBS ...): one GoogleTest executable,
# registered with ctest.
function(project_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  project_target(${target})
  # GoogleTest's macros trip a few of the stricter warnings.
  target_compile_options(${target} PRIVATE -Wno-old-style-cast -Wno-conversion)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
