/*
 * Fixes the exact strings and numeric codes that make up a composite manifest, as compile-time
 * constants with no logic of their own. The names run from the root inwards: keys of the root,
 * keys of a layer node, then keys of the records nested in a node, such as blend options, mask,
 * bounds and colour. VoruzaPSDUtils builds and reads the bounds and colour records through them.
 * The strings are stored data, so changing one makes manifests written with the earlier string
 * unreadable under that key. Being inline, each constant is one object shared by the source files
 * that include it.
 */
#pragma once

// The "psd#" manifest format of PSD composites, shared by every reader and writer of them.

// Composite root.
inline constexpr const char VoruzaPSDCompositeType[] = "application/vnd.voruza.psd+dcx";
inline constexpr const char VoruzaPSDCompositeHrefPrefix[] = "assets/psd";
inline constexpr const char VoruzaPSDCompositeVersionKey[] = "psd#version";
inline constexpr const char VoruzaPSDCompositeVersion[] = "1.0";
// The text "psd#bounds" serves the root, a layer, its pixels and its mask alike. Nothing in the
// key tells whose bounds a record holds, so a reader has to take it from the right parent. The
// four separate names let one of them change without touching the rest.
inline constexpr const char VoruzaPSDCompositePSDBoundsKey[] = "psd#bounds";
inline constexpr const char VoruzaPSDCompositeAppliedLayerCompKey[] = "psd#appliedLayerCompId";
inline constexpr const char VoruzaPSDCompositeSourceLinkKey[] = "source";
inline constexpr const char VoruzaPSDCompositeLinkHrefKey[] = "href";
inline constexpr const char VoruzaPSDCompositeLayersNodeId[] = "layers";
inline constexpr const char VoruzaPSDCompositeLayerCompsNodeId[] = "layerComps";

// Layer nodes.
inline constexpr const char VoruzaPSDCompositeLayerIdKey[] = "psd#layerId";
inline constexpr const char VoruzaPSDCompositeLayerTypeKey[] = "psd#type";
// Despite the ending of their names, these four are values of the type key, one for each
// VoruzaPSDLayerType kind but Unknown. The plain word "layer" means a pixel layer, not layers in
// general.
inline constexpr const char VoruzaPSDCompositeLayerTypePixelsKey[] = "layer";
inline constexpr const char VoruzaPSDCompositeLayerTypeGroupKey[] = "layerSection";
inline constexpr const char VoruzaPSDCompositeLayerTypeFillKey[] = "contentLayer";
inline constexpr const char VoruzaPSDCompositeLayerTypeAdjustmentKey[] = "adjustmentLayer";
inline constexpr const char VoruzaPSDCompositeLayerVisibleKey[] = "psd#visible";
inline constexpr const char VoruzaPSDCompositeLayerBoundsKey[] = "psd#bounds";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsKey[] = "psd#blendOptions";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeKey[] = "mode";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsOpacityKey[] = "opacity";
inline constexpr const char VoruzaPSDCompositeLayerPixelsDataKey[] = "psd#pixelLayer";
inline constexpr const char VoruzaPSDCompositeLayerPixelsBoundsKey[] = "psd#bounds";
inline constexpr const char VoruzaPSDCompositeLayerMaskDataKey[] = "psd#pixelMask";
inline constexpr const char VoruzaPSDCompositeLayerMaskBoundsKey[] = "psd#bounds";
inline constexpr const char VoruzaPSDCompositeLayerMaskLinkedKey[] = "linked";
inline constexpr const char VoruzaPSDCompositeLayerMaskEnabledKey[] = "enabled";
inline constexpr const char VoruzaPSDCompositeLayerMaskDensityKey[] = "density";
inline constexpr const char VoruzaPSDCompositeLayerMaskFeatherKey[] = "feather";
inline constexpr const char VoruzaPSDCompositeLayerFillDataKey[] = "psd#properties";
inline constexpr const char VoruzaPSDCompositeLayerFillClassKey[] = "class";
inline constexpr const char VoruzaPSDCompositeLayerFillClassSolidKey[] = "solidColorLayer";
inline constexpr const char VoruzaPSDCompositeColorKey[] = "color";
// The same words as the pixel and mask data keys without the prefix: "pixelLayer" here,
// "psd#pixelLayer" above. A lookup sees two different strings, so one cannot stand in for the
// other.
inline constexpr const char VoruzaPSDCompositeLayerPixelsRelKey[] = "pixelLayer";
inline constexpr const char VoruzaPSDCompositeLayerMaskRelKey[] = "pixelMask";
inline constexpr const char VoruzaPSDCompositeComponentType[] = "image/png";

// Layer comps.
inline constexpr const char VoruzaPSDCompositeLayerCompIdKey[] = "psd#layerCompId";
inline constexpr const char VoruzaPSDCompositeLayerCompLayerIdsKey[] = "psd#layerIds";

// Bounds and colour records.
inline constexpr const char VoruzaPSDCompositeBoundsLeftKey[] = "left";
inline constexpr const char VoruzaPSDCompositeBoundsTopKey[] = "top";
// Right and bottom are edges, not sizes: a record with left 10 and right 110 is 100 wide.
inline constexpr const char VoruzaPSDCompositeBoundsRightKey[] = "right";
inline constexpr const char VoruzaPSDCompositeBoundsBottomKey[] = "bottom";
inline constexpr const char VoruzaPSDCompositeColorRedKey[] = "red";
inline constexpr const char VoruzaPSDCompositeColorGreenKey[] = "green";
inline constexpr const char VoruzaPSDCompositeColorBlueKey[] = "blue";

// Blend modes; a mode's number is its index in VoruzaPSDLayerNode::blendModes().
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeNormal[] = "normal";
// Counting in the order declared here, normal is 0, dissolve 1, multiply 3, screen 8, overlay 12
// and passThrough 27, which agrees with the two numbers given below. A mode inserted in the middle
// would shift the number of each mode after it.
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeDissolve[] = "dissolve";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeDarken[] = "darken";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeMultiply[] = "multiply";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeColorBurn[] = "colorBurn";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeLinearBurn[] = "linearBurn";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeDarkerColor[] = "darkerColor";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeLighten[] = "lighten";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeScreen[] = "screen";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeColorDodge[] = "colorDodge";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeLinearDodge[] = "linearDodge";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeLighterColor[] = "lighterColor";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeOverlay[] = "overlay";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeSoftLight[] = "softLight";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeHardLight[] = "hardLight";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeVividLight[] = "vividLight";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeLinearLight[] = "linearLight";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModePinLight[] = "pinLight";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeHardMix[] = "hardMix";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeDifference[] = "difference";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeExclusion[] = "exclusion";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeSubtract[] = "subtract";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeDivide[] = "divide";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeHue[] = "hue";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeSaturation[] = "saturation";
// The same text as the colour key of the fill data, but here it names a blend mode.
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeColor[] = "color";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModeLuminosity[] = "luminosity";
inline constexpr const char VoruzaPSDCompositeLayerBlendOptionsModePassThrough[] = "passThrough";

inline constexpr long VoruzaPSDBlendModeNormal = 0;
inline constexpr long VoruzaPSDBlendModePassThrough = 27;
// One past the last mode: the 28 names above take the numbers 0 to 27, so 28 matches none of them
// and must not be used as an index into that list.
inline constexpr long VoruzaPSDBlendModeUnknown = 28;

// Kinds of composite layer nodes: single bits, so that a set of them is a mask.
enum VoruzaPSDLayerType : int {
    // Unknown has a bit of its own instead of 0, so a mask can ask for unknown nodes too, and a
    // mask of 0 selects no kind. Pixels with groups is 2 | 8 = 10; testing that mask for Fill
    // gives 10 & 4 = 0. A further kind needs the next free bit, 32.
    VoruzaPSDLayerTypeUnknown = 1,
    VoruzaPSDLayerTypePixels = 2,
    VoruzaPSDLayerTypeFill = 4,
    VoruzaPSDLayerTypeGroup = 8,
    VoruzaPSDLayerTypeAdjustment = 16,
};

// Whether a walk over the layer tree goes into groups.
enum class VoruzaPSDRecursion { Shallow, Recursive };
// Whether a file handed to a composite is copied into its storage or moved there.
enum class VoruzaPSDFileHandoff { Move, Copy };
