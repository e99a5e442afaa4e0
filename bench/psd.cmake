# The PSD layer enumerator with a lasso over a nested 1,000-layer preview beside plain cairo A8 fills of the same
# layers' bitmaps.
add_executable(bench_psd_enumerate_area ${CMAKE_CURRENT_SOURCE_DIR}/psd_enumerate_area.cpp)
target_link_libraries(bench_psd_enumerate_area PRIVATE model_assets_psd benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_psd_enumerate_area PRIVATE cairo)
pelloc_warnings(bench_psd_enumerate_area)
