# The stylus layer's event path beside a plain application's.
add_executable(bench_device_stylus kits/devices/device_stylus.cpp)
target_link_libraries(bench_device_stylus PRIVATE device_plugins platform_ui_testing platform_bluetooth_testing
                      benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_device_stylus)

# The kit's event hooks to three plug-ins beside the same virtual calls made directly.
add_executable(bench_pen_event_dispatch kits/devices/pen_event_dispatch.cpp)
target_link_libraries(bench_pen_event_dispatch PRIVATE device_kit device_pen_testing platform_ui_testing
                      benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_pen_event_dispatch)

# Ruler tracing and detection against the time a 240 Hz pen leaves per sample.
add_executable(bench_ruler_tracing kits/devices/ruler_tracing.cpp)
target_link_libraries(bench_ruler_tracing PRIVATE device_ruler device_ruler_testing device_pen_testing platform_ui_testing
                      benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_ruler_tracing)

# One ruler move (placement, snapping and the active shape's redraw) against a 120 Hz frame.
add_executable(bench_ruler_snapping kits/devices/ruler_snapping.cpp)
target_link_libraries(bench_ruler_snapping PRIVATE device_ruler device_pen_testing platform_ui_testing platform_ca
                      benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_ruler_snapping PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_ruler_snapping)

# The touch category's type, pressure and location with each maker's plug-in current, beside its fallback.
add_executable(bench_pen_touch_queries kits/devices/pen_touch_queries.cpp)
target_link_libraries(bench_pen_touch_queries PRIVATE device_plugins_testing device_kit_core_testing device_pen_testing
                      platform_bluetooth_testing platform_ui_testing benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_pen_touch_queries)

# The pen setup wheel's colour search beside a plain read of the same grid pixels, and its main-thread snapshot.
add_executable(bench_setup_wheel_search kits/services/setup_wheel_search.cpp)
target_link_libraries(bench_setup_wheel_search PRIVATE device_setup platform_ui_testing benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_setup_wheel_search PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_setup_wheel_search)
