#pragma once

#include "engine/shapes/AnyShading.h"

#include <algorithm>
#include <memory>
#include <string>

namespace shapes {

// The ribbon brush's shading: a shared brush definition.
class BrushesShading : public AnyShading {
public:
    struct Definition {
        std::string guid;
        float maxWidth = 0; // 0 when unset
        float flow = 0;     // 0 or less when unset
        std::string text;   // the brush's definition, empty for none
        bool operator==(const Definition&) const = default;
    };

    BrushesShading(const std::string& guid, const std::string& definition)
        : definition_(std::make_shared<Definition>(Definition{guid, 0, 0, definition}))
    {
    }

    const std::string& guid() const { return definition_->guid; }
    float maxWidth() const { return definition_->maxWidth; }
    float flow() const { return definition_->flow; }
    const std::string& definition() const { return definition_->text; }
    // Copies the shared definition first, so other holders keep theirs.
    void setMaxWidth(float width) { own().maxWidth = width; }
    void setFlow(float flow) { own().flow = flow; }

    // Half of the larger of the stroke's width and the brush's own maximum width.
    float offset(float width) const override { return std::max(width, definition_->maxWidth) / 2; }

    bool operator==(const BrushesShading& other) const
    {
        return definition_ == other.definition_ || *definition_ == *other.definition_;
    }

private:
    Definition& own()
    {
        if (definition_.use_count() > 1) {
            definition_ = std::make_shared<Definition>(*definition_);
        }
        return *definition_;
    }

    std::shared_ptr<Definition> definition_;
};

} // namespace shapes
