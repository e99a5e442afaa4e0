# A pen drag through the window, the recognisers, the gesture controller and the canvas handlers into the
# stroke commands, beside the same samples fed to the stroke commands directly.
add_executable(bench_drawing_gestures ${CMAKE_CURRENT_SOURCE_DIR}/app/drawing/drawing_gestures.cpp)
target_link_libraries(bench_drawing_gestures PRIVATE app_drawing platform_ui_testing platform_foundation_testing
                      benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_drawing_gestures PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_drawing_gestures)
