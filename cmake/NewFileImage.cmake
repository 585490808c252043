# The image of a new database file (engine/storage/NewDatabaseFile.h), made at build
# time by the SQLite in use. add_new_file_image(<target>) puts the generated
# engine/storage/NewFileImage.inc on <target>'s include path.
set(NEW_FILE_IMAGE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(add_new_file_image target)
  if(NOT TARGET make_new_file_image)
    add_executable(make_new_file_image ${NEW_FILE_IMAGE_ROOT}/engine/storage/tools/MakeNewFileImage.cpp)
    if(COMMAND project_target)
      project_target(make_new_file_image)
    else()
      target_include_directories(make_new_file_image PRIVATE ${NEW_FILE_IMAGE_ROOT})
    endif()
    target_link_libraries(make_new_file_image PRIVATE SQLite::SQLite3)
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(image ${folder}/engine/storage/NewFileImage.inc)
  add_custom_command(OUTPUT ${image}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/engine/storage
    COMMAND make_new_file_image ${image}
    DEPENDS make_new_file_image
    COMMENT "Making the image of a new database file"
    VERBATIM)
  target_sources(${target} PRIVATE ${image})
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
