# The tree is in the style of .clang-format: clang-format changes nothing in
# our own sources. Formatting differs between clang-format's major versions,
# so the check runs with the version the tree was formatted with (Debian's
# clang-format, 14) and is skipped (exit 77) with any other.
find_program(CLANG_FORMAT NAMES clang-format-14 clang-format)
if(NOT CLANG_FORMAT)
  message("clang-format not found: style not checked")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
  message("${version}: the tree is formatted with clang-format 14; style not checked")
  cmake_language(EXIT 77)
endif()

set(files)
foreach(folder ads app audio base bench dialogs engine match online relay services shell tests)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.c)
  list(APPEND files ${found})
endforeach()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                RESULT_VARIABLE result ERROR_VARIABLE complaints)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Not in the style of .clang-format (run clang-format -i on these files):\n${complaints}")
endif()
