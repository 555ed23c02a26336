# The usage text, src/app/usage.txt, compiled into the program: a header that holds its
# bytes, which app/messages.cpp makes the constant it prints and the build checks against
# the option table. Included by CMakeLists.txt, this adds the step that writes the header
# for the shell's library; run as a script (-P, with IN the text and OUT the header), it is
# that step. scripts/play reads the same file as text.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${IN}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  # Every byte as an escape of a string literal: a char array would do as well at run time,
  # but GCC with the sanitizers cannot search one at compile time (std::string_view::find).
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" chars "${hex}")
  file(WRITE "${OUT}.tmp"
       "// Made by cmake/usage_text.cmake from src/app/usage.txt; do not edit.\n#pragma once\n"
       "#include <string_view>\n\n"
       "namespace vorlanth {\ninline constexpr std::string_view usage_file_text{\"${chars}\", ${size}};\n}\n")
  file(RENAME "${OUT}.tmp" "${OUT}")
  return()
endif()
set(_usage_in "${CMAKE_SOURCE_DIR}/src/app/usage.txt")
set(_usage_out "${CMAKE_BINARY_DIR}/generated/usage_text/usage_file.hpp")
add_custom_command(
  OUTPUT "${_usage_out}"
  COMMAND ${CMAKE_COMMAND} -DIN=${_usage_in} -DOUT=${_usage_out} -P "${CMAKE_SOURCE_DIR}/cmake/usage_text.cmake"
  DEPENDS "${_usage_in}" "${CMAKE_SOURCE_DIR}/cmake/usage_text.cmake"
  COMMENT "Compiling in the usage text")
target_sources(vorlanth_app PRIVATE "${_usage_out}")
target_include_directories(vorlanth_app PRIVATE "${CMAKE_BINARY_DIR}/generated/usage_text")
