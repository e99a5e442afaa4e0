/*
 * Gathers literal content types, limits, sizes and zoom bounds as static functions, so no object
 * is needed to read them. Literal values are returned inline, while those that depend on the
 * bundle, the configuration or the language are defined in the source file. Several sizes describe
 * the same canvas in different terms and have to be changed together.
 */
#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

// The application's fixed values.
class AppDataConstants {
public:
    static std::string pellocBookType() { return "application/vnd.voruza.pelloc.project+dcx"; }
    static std::string pellocBookSyncGroupName() { return "voruzapelloc"; }
    static std::string brushElementType() { return "application/vnd.voruza.element.brush+dcx"; }
    static std::vector<std::string> brushContentTypes();
    static std::string sharePackageMimeType() { return "application/vnd.voruza.pelloc.document"; }
    static std::string sharePackageExtension() { return "pelc"; }
    static long numberOfDocuments() { return 5; }
    static long maxNumberOfDocuments() { return 1000; }
    // The localised default project name prefix.
    static std::string pellocBookPrefix();
    static std::string documentPrefix() { return "Pelloc"; }
    static std::string backgroundImageName() { return "blank_page_0.jpg"; }
    static std::optional<std::string> backgroundImagePath();
    // Components run from 0 to 1, so 68 of 255 gives about 0.267 in each channel, with full
    // opacity.
    static cg::Color pencilGray() { return {68 / 255.0, 68 / 255.0, 68 / 255.0, 1}; }
    static cg::Size maxImageSize() { return {2048, 2048}; }
    // Same extent as canvasSize(), placed at the origin.
    static cg::Rect drawingViewBounds() { return cg::Rect(0, 0, 1024, 768); }
    static cg::Size canvasSize() { return {1024, 768}; }
    struct ArtworkBox {
        float xmin, xmax, ymin, ymax;
    };
    // The canvas with its origin at the centre: 1024 / 2 = 512 to either side and 768 / 2 = 384 up
    // and down. A change to canvasSize() has to be repeated here.
    static ArtworkBox canvasSizeArtworkCoordinates() { return {-512, 512, -384, 384}; }
    static double canvasMaximumZoom() { return 4; }
    // This is 1 / sqrt(2), the zoom at which the canvas covers half its area: 1024 x 768 shrinks
    // to about 724 x 543.
    static double canvasMinimumZoom() { return 0.7071067811865476; }
    static cg::Size heroImageSize() { return {666, 500}; }
    // Exactly half of heroImageSize() in each direction.
    static cg::Size smallImageSize() { return {333, 250}; }
    static long swatchesPerColorTheme() { return 5; }
    static cg::Size galleryProjectImageSize() { return {218, 202}; }
    static cg::Size galleryModuleImageSize() { return {825, 619}; }
    static cg::Size galleryArtistImageSize() { return {36, 34}; }
    static long numberOfPageSavesBeforeAppRatingAlertCanBeShown() { return 7; }
    static std::string analyticsAppNameSpace() { return "pelloc"; }
    // Configured values (the settings file).
    static std::string tintaraAPIKey();
    static std::string appStoreID();
    static std::string imsClientId();
    static std::string deployCrashReportID();
    static std::string nonDeployCrashReportID();
    // The main bundle's short version string.
    static std::string version();
    static bool buildIsForDeploy();
};
