#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/kernel/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class CollectionViewCell;
}
class VoruzaPublishImageAssetProtocol;
class VoruzaPublishCommentImageAsset;

// A cell class as a source names it: the name the panel registers it under, and how to make one.
struct VoruzaPublishCellClass {
    std::string className;
    std::function<std::shared_ptr<ui::CollectionViewCell>()> make;
};

// What the comment panel, its title view and its revision strip read from and ask of a comment source. Every
// operation is required. "title", "revisionDescription", "commentAssets" and "revisionCount" are observable, and
// the three change counters announce, by being raised by one, that the whole list, the comments or the counts
// changed; their values mean nothing else.
class VoruzaPublishCommentPanelInternalDelegate : public ns::Object {
public:
    using CommentAssets = std::vector<std::shared_ptr<VoruzaPublishCommentImageAsset>>;

    virtual void viewWillAppear() = 0;
    virtual void viewWillDisappear() = 0;
    // The count the title view's count cell at that place shows, and that cell's class.
    [[nodiscard]] virtual std::int64_t headerAttributeValueFromIndexPath(const ns::IndexPath& indexPath) = 0;
    [[nodiscard]] virtual VoruzaPublishCellClass headerCellClassFromIndexPath(const ns::IndexPath& indexPath) = 0;
    // The revision the strip shows now; -1 for none.
    virtual void setRevisionIndex(std::int64_t index) = 0;
    // The thumbnail of that revision, or none.
    [[nodiscard]] virtual std::shared_ptr<VoruzaPublishImageAssetProtocol>
    imageAssetFromRevisionIndex(std::int64_t index) = 0;
    virtual void publishComment(const std::string& comment) = 0;
    // The panel's timer asks for fresh comments.
    virtual void updateComments() = 0;
    [[nodiscard]] virtual std::optional<ui::Color> accentColor() const = 0;
    virtual void setAccentColor(std::optional<ui::Color> color) = 0;
    // Works in progress have revisions; projects do not.
    [[nodiscard]] virtual bool hasVersionSection() const = 0;
    // None once the source was closed or its content deleted.
    [[nodiscard]] virtual ns::Value assetId() const = 0;
    [[nodiscard]] virtual std::optional<std::string> title() const = 0;
    [[nodiscard]] virtual std::optional<std::string> revisionDescription() const = 0;
    [[nodiscard]] virtual std::optional<ns::Date> creationDate() const = 0;
    // None until fetched.
    [[nodiscard]] virtual std::optional<CommentAssets> commentAssets() const = 0;
    [[nodiscard]] virtual std::int64_t revisionCount() const = 0;
    [[nodiscard]] virtual std::int64_t dataState() const = 0;
    [[nodiscard]] virtual std::int64_t commentDataState() const = 0;
    [[nodiscard]] virtual std::int64_t attributeState() const = 0;
};
