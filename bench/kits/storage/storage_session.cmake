# The storage session beside its peers in one run: a listing page read into resources beside
# nlohmann-json's parse of the same body, and small GETs through the session beside the bare HTTP service.
add_executable(bench_storage_session ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/storage_session.cpp)
target_link_libraries(bench_storage_session PRIVATE model_storage model_auth_testing model_storage_testing
                      benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_storage_session PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_link_pkgs(bench_storage_session PRIVATE nlohmann_json)
pelloc_warnings(bench_storage_session)
