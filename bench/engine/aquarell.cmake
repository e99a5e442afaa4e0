# One watercolour simulation step at 1024 x 768 beside the eight passes it was first built with, as pass-throughs.
add_executable(bench_aquarell ${CMAKE_CURRENT_SOURCE_DIR}/engine/aquarell_step.cpp)
target_link_libraries(bench_aquarell PRIVATE engine_aql benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_aquarell PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_aquarell)
