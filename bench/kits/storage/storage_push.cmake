# A composite push of 50, 300 and 1,000 new components beside the same PUTs through the storage session alone.
add_executable(bench_storage_push ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/storage_push.cpp)
target_link_libraries(bench_storage_push PRIVATE model_storage_dcx model_storage_testing model_auth_testing
                      platform_foundation_testing benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_storage_push PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_storage_push)
