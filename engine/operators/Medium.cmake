# What a medium's library links: the shared stroke and sweep (never another medium) and what they stand on;
# and what its tests link.
set(PELLOC_MEDIUM_DEPS
    engine_operators_stroke engine_operators_swept engine_renderer engine_gpu engine_graphics engine_shapes
    engine_geom engine_base platform_foundation)
set(PELLOC_MEDIUM_TEST_DEPS
    engine_operators_testing platform_graphics platform_foundation platform_gl engine_renderer_testing
    platform_foundation_testing)
