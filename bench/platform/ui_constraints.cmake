# Constraint layout of a long list beside setting the same frames directly.
add_executable(bench_ui_constraint_layout ${CMAKE_CURRENT_SOURCE_DIR}/platform/ui_constraint_layout.cpp)
target_link_libraries(bench_ui_constraint_layout PRIVATE platform_ui benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_ui_constraint_layout)
