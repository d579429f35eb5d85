# FLAC files made by the flac tools at build time, beside the test programs:
# flac_fixtures (sheets, tags and pictures set by metaflac) and flac_playback_fixture
# (frames that carry their index, with an embedded sheet).
set(flac_fixture_source ${CMAKE_SOURCE_DIR}/tests/fixtures/flac)
set(flac_fixture_dir ${CMAKE_BINARY_DIR}/bin/flac-fixtures)
set(flac_fixture_files)
foreach(name reordered repeated tags_only ten_minutes tag_sheet block_and_tag_sheet)
  list(APPEND flac_fixture_files ${flac_fixture_dir}/${name}.flac)
endforeach()
file(GLOB flac_fixture_sheets ${flac_fixture_source}/*.cue)
add_custom_command(OUTPUT ${flac_fixture_files}
                   COMMAND ${flac_fixture_source}/make-fixtures ${flac_fixture_dir}
                   WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests
                   DEPENDS ${flac_fixture_source}/make-fixtures ${flac_fixture_sheets}
                   COMMENT "Making FLAC fixtures with flac and metaflac")
add_custom_target(flac_fixtures DEPENDS ${flac_fixture_files})

add_custom_command(OUTPUT ${flac_fixture_dir}/frames.flac
                   COMMAND ${flac_fixture_source}/make-playback-fixture ${flac_fixture_dir}/frames.flac
                   DEPENDS ${flac_fixture_source}/make-playback-fixture
                   COMMENT "Making the FLAC playback fixture")
add_custom_target(flac_playback_fixture DEPENDS ${flac_fixture_dir}/frames.flac)
