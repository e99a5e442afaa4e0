# The kit's zip archiver and unarchiver on 58 MB of PNG and SVG files, beside minizip at the same level.
add_executable(bench_kit_zip ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/kit_zip.cpp)
target_link_libraries(bench_kit_zip PRIVATE kit_zippy benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_kit_zip PRIVATE zlib minizip)
pelloc_warnings(bench_kit_zip)
