# The fuzz targets' bodies and seeds as an ordinary library, so that the
# replay test (tests/fuzz/) runs them in every build, without libFuzzer.
# Included from tests/CMakeLists.txt once korvide_tests exists.
add_library(korvide_fuzz_bodies STATIC
  ${PROJECT_SOURCE_DIR}/fuzz/targets.cc
  ${PROJECT_SOURCE_DIR}/fuzz/dbf_header_target.cc
  ${PROJECT_SOURCE_DIR}/fuzz/index_targets.cc
  ${PROJECT_SOURCE_DIR}/fuzz/container_target.cc
  ${PROJECT_SOURCE_DIR}/fuzz/sql_target.cc
  ${PROJECT_SOURCE_DIR}/fuzz/run_target.cc
  ${PROJECT_SOURCE_DIR}/fuzz/run_input.cc
  ${PROJECT_SOURCE_DIR}/fuzz/listing_check.cc
  ${PROJECT_SOURCE_DIR}/fuzz/seeds.cc)
target_include_directories(korvide_fuzz_bodies PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(korvide_fuzz_bodies PUBLIC korvide_test_support)
target_link_libraries(korvide_tests PRIVATE korvide_fuzz_bodies)
