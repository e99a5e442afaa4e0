#pragma once

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

// How two renditions order: by width, then height, within the single-precision epsilon.
enum class VoruzaPublishOrdering { Ascending = -1, Same = 0, Descending = 1 };

// One rendition of an image: its size name, its address and its pixel size.
class VoruzaPublishImageRef : public ns::Coding {
public:
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishImageRef"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

    [[nodiscard]] VoruzaPublishOrdering compare(const VoruzaPublishImageRef& other) const;
    double aspectRatio() const { return size.width / size.height; }

    std::optional<std::string> name;
    // The rendition's address, kept only when absolute http or https.
    std::optional<std::string> path;
    cg::Size size;
};
using VoruzaPublishImageRefPtr = std::shared_ptr<VoruzaPublishImageRef>;
