# A composite pull beside the same component downloads through the storage session alone, and a re-pull that
# only checks present files beside platform/security's MD5 of the same bytes.
add_executable(bench_storage_pull ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/storage_pull.cpp)
target_link_libraries(bench_storage_pull PRIVATE model_storage_dcx model_storage_testing model_auth_testing
                      platform_security benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_storage_pull PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_storage_pull)
