# Brush library: loading the resolver cache as at start-up, against nlohmann-json parsing the same texts.
add_executable(bench_brushdata ${CMAKE_CURRENT_SOURCE_DIR}/kits/devices/brushdata_cache.cpp)
target_link_libraries(bench_brushdata PRIVATE brushdata benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_brushdata PRIVATE nlohmann_json)
pelloc_warnings(bench_brushdata)

# Brush images: the PNG decoder and a first parameter fill, against libpng on the same bytes.
add_executable(bench_brushdata_png ${CMAKE_CURRENT_SOURCE_DIR}/kits/devices/brushdata_png.cpp)
target_link_libraries(bench_brushdata_png PRIVATE brushdata benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_brushdata_png PRIVATE libpng)
pelloc_warnings(bench_brushdata_png)

# The brushes manager: a warm parameter fill against the store's fill alone, and the brush list against
# sorting the same GUIDs.
add_executable(bench_brushdata_manager ${CMAKE_CURRENT_SOURCE_DIR}/kits/devices/brushdata_manager.cpp)
target_link_libraries(bench_brushdata_manager PRIVATE brushdata platform_foundation_testing benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_brushdata_manager PRIVATE libpng)
pelloc_warnings(bench_brushdata_manager)
