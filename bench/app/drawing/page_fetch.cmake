# Opening a page beside libxml2's SAX pass over its file, and the first small rendition beside one downscale.
add_executable(bench_page_fetch app/drawing/page_fetch.cpp)
target_link_libraries(bench_page_fetch PRIVATE app_pagecommands engine_operators benchmark::benchmark benchmark::benchmark_main)
pelloc_link_pkgs(bench_page_fetch PRIVATE libxml-2.0)
pelloc_warnings(bench_page_fetch)
target_compile_definitions(bench_page_fetch PRIVATE PELLOC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
