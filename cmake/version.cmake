# The release's version, from the project version alone: 0.57.3 is the release called
# "0.57c" (the third number counts letters, 0 for none), with the file version 0.57.3.0.
# The DLL's version resource, the installer and scripts/release read what this derives,
# through the header it writes into the build folder.
if(PROJECT_VERSION_PATCH GREATER 26)
  message(FATAL_ERROR "the third number of the version counts letters: ${PROJECT_VERSION}")
endif()
set(quorvel_release_letter "")
if(PROJECT_VERSION_PATCH GREATER 0)
  math(EXPR letter_index "${PROJECT_VERSION_PATCH} - 1")
  string(SUBSTRING "abcdefghijklmnopqrstuvwxyz" ${letter_index} 1 quorvel_release_letter)
endif()
set(QUORVEL_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}${quorvel_release_letter}")
set(QUORVEL_FILE_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," QUORVEL_FILE_VERSION "${QUORVEL_FILE_VERSION_TEXT}")

set(quorvel_generated_dir ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${quorvel_generated_dir}/quorvel_version.h
               @ONLY)
