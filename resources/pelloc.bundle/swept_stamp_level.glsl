// Swept-stamp level (GLSL ES 3.00, vertex stage), shared by the pen, pencil and marker vertex stages.
//
// With diameter0 > 0 the stamp has one level per halving of the tip's diameter, each with the soft edge the
// tip's edge law gives at that size: the level is log2(diameter0 / device diameter), so a finite edge keeps its
// width in device pixels; it goes no lower than the level of a tip 8 across. The ink is measured against the
// flow-weighted mean flow of the level's centre row. Both follow the width, so a vertex works them out and
// its fragments interpolate them.

// (level, centre-row mean) of a stroke `width` units wide with `pixelScale` device pixels per unit.
vec2 sweptStampLevel(sampler2D stamp, float diameter0, float width, float pixelScale) {
    float lod = 0.0;
    if (diameter0 > 0.0) {
        lod = clamp(log2(diameter0 / max(width * pixelScale, 1e-3)), 0.0, max(log2(diameter0) - 3.0, 0.0));
    }
    // The row's prefix at its left edge holds half a texel of zero flow, so the full row is its right end.
    vec2 centre = textureLod(stamp, vec2(1.0, 0.5), lod).rg;
    return vec2(lod, centre.g / max(centre.r, 1e-6));
}
