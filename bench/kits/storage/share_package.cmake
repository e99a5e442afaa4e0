# The share package's zip step on ten placed images, against Info-ZIP's zip at the same level.
add_executable(bench_share_package_zip ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/share_package_zip.cpp)
target_link_libraries(bench_share_package_zip PRIVATE kit_zippy platform_graphics platform_foundation benchmark::benchmark)
pelloc_warnings(bench_share_package_zip)
