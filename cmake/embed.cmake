# Turns the member files of the built-in pack into one C++ source of byte arrays.
# The members and their order come from src/builtin/members.txt (one name a line);
# files with identical contents are stored once.
set(_builtin_dir "${CMAKE_SOURCE_DIR}/src/builtin")
set(_builtin_out "${CMAKE_BINARY_DIR}/generated/builtin_members.cpp")
file(STRINGS "${_builtin_dir}/members.txt" _builtin_names)
set(_builtin_files "")
foreach(n IN LISTS _builtin_names)
  list(APPEND _builtin_files "${_builtin_dir}/${n}")
endforeach()
add_custom_command(
  OUTPUT "${_builtin_out}"
  COMMAND ${CMAKE_COMMAND} -DDIR=${_builtin_dir} -DOUT=${_builtin_out} -P "${CMAKE_SOURCE_DIR}/cmake/embed_run.cmake"
  DEPENDS ${_builtin_files} "${_builtin_dir}/members.txt" "${CMAKE_SOURCE_DIR}/cmake/embed_run.cmake"
  COMMENT "Embedding the built-in pack")
add_library(vorlanth_builtin STATIC "${_builtin_out}")
target_include_directories(vorlanth_builtin PUBLIC "${CMAKE_SOURCE_DIR}/src")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_builtin_dir}/members.txt")
