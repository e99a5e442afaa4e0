# The PSD layer enumerator with a lasso over a nested 1,000-layer preview beside plain cairo A8 fills of the same
# layers' bitmaps.
add_executable(bench_psd_enumerate_area ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/psd_enumerate_area.cpp)
target_link_libraries(bench_psd_enumerate_area PRIVATE model_assets_psd benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_psd_enumerate_area PRIVATE cairo)
pelloc_warnings(bench_psd_enumerate_area)

# PSD files: 100 layer thumbnails in batches of ten against 100 single renders, at the loopback image service.
add_executable(bench_psd_batch_renditions ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/psd_batch_renditions.cpp)
target_link_libraries(bench_psd_batch_renditions PRIVATE model_assets_psd model_assets_psd_testing
                                                         model_storage_testing model_network_testing
                                                         model_auth_testing platform_net_testing
                                                         platform_foundation_testing)
target_compile_definitions(bench_psd_batch_renditions PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_psd_batch_renditions)

# File records: 100 cached renditions asked through their records (lookup and MD5 validation) against the shared
# cache's own lookups of the same keys.
add_executable(bench_asset_rendition_cache ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/asset_rendition_cache.cpp)
target_link_libraries(bench_asset_rendition_cache PRIVATE model_assets model_network_testing model_auth_testing
                                                          platform_foundation_testing)
target_compile_definitions(bench_asset_rendition_cache PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_asset_rendition_cache)

# Design libraries: the elements of a 1,000-element manifest read into the six tables, against the manifest's own
# parse of the same document.
add_executable(bench_asset_library_read ${CMAKE_CURRENT_SOURCE_DIR}/kits/storage/asset_library_read.cpp)
target_link_libraries(bench_asset_library_read PRIVATE model_assets model_network_testing platform_foundation_testing)
target_compile_definitions(bench_asset_library_read PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
pelloc_warnings(bench_asset_library_read)

# The preview reader at 2,000, 20,000 and 200,000 layers, per layer.
add_executable(bench_psd_preview_layers ${CMAKE_CURRENT_SOURCE_DIR}/kits/services/psd_preview_layers.cpp)
target_link_libraries(bench_psd_preview_layers PRIVATE model_assets_psd benchmark::benchmark benchmark::benchmark_main)
pelloc_warnings(bench_psd_preview_layers)

# The extraction's main grid from a lasso's release to its hit list over a 300-layer preview on a 4096 x 4096
# canvas, beside plain cairo A8 fills of the same layers' bitmaps.
add_executable(bench_psd_lasso_pick ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/psd_lasso_pick.cpp)
target_link_libraries(bench_psd_lasso_pick PRIVATE ui_assets_psd platform_ui_testing benchmark::benchmark
                                                   benchmark::benchmark_main)
pelloc_link_pkgs(bench_psd_lasso_pick PRIVATE cairo)
pelloc_warnings(bench_psd_lasso_pick)

# The extraction's main grid narrowing a 2,000-layer level on a keystroke, against the case- and diacritic-
# insensitive substring test alone over the same names.
add_executable(bench_psd_layer_search ${CMAKE_CURRENT_SOURCE_DIR}/app/screens/psd_layer_search.cpp)
target_link_libraries(bench_psd_layer_search PRIVATE ui_assets_psd platform_ui_testing benchmark::benchmark
                                                     benchmark::benchmark_main)
pelloc_warnings(bench_psd_layer_search)
