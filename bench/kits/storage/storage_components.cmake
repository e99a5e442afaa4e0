# Component uploads and downloads through the storage session beside curl --parallel on one loopback server.
add_executable(bench_storage_components ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/storage_components.cpp)
target_link_libraries(bench_storage_components PRIVATE model_storage model_storage_testing model_auth_testing
                      platform_foundation_testing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_storage_components PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_storage_components)
