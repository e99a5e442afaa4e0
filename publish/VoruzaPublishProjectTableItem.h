#pragma once

#include "platform/graphics/Image.h"
#include "publish/kit/GXTableItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What a module of a project is.
enum class VoruzaPublishProjectModuleType : std::int64_t { Image = 0, Embed = 1 };

// One module of the project being edited: an image (a JPEG file in the editor's temporary folder) or an embed
// (its code). The module list shows these, the publish flow uploads them from the shared specs' projectModules.
class VoruzaPublishProjectTableItem : public GXTableItem {
public:
    static std::shared_ptr<VoruzaPublishProjectTableItem> itemWithImagePath(std::string path);
    static std::shared_ptr<VoruzaPublishProjectTableItem> itemWithEmbedHtml(std::string html,
                                                                            std::optional<cg::Image> image,
                                                                            std::uint64_t embedSequence,
                                                                            std::optional<std::string> embedHost);

    VoruzaPublishProjectModuleType type = VoruzaPublishProjectModuleType::Image;
    std::optional<std::string> imagePath;
    std::optional<std::string> html;
    // The host's metadata goes into the file before the upload.
    bool addMetadata = false;
    std::uint64_t embedSequence = 0;
    std::optional<std::string> embedHost;
    std::optional<cg::Image> embedImage;
    // The user's turn in radians, a whole number of quarter turns; negative turns counter-clockwise.
    double rotationRadiansAdjustment = 0;
    bool isEditMode() const { return editMode; }
    bool editMode = false;

    // The turn as whole quarter turns, rounded to the nearest.
    [[nodiscard]] long quarterTurns() const;
};
using VoruzaPublishProjectTableItemPtr = std::shared_ptr<VoruzaPublishProjectTableItem>;
