#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Marking types.
enum : std::int32_t {
    kMarkingTypePencil = 0,
    kMarkingTypePen = 1,
    kMarkingTypeEraser = 2,
    kMarkingTypeLargeCopic = 3,
    kMarkingTypeSmallCopic = 4,
    kMarkingTypeBrush = 5,
    kMarkingTypeWatercolor = 6,
};

// Blend modes of a tool's strokes.
enum : std::int32_t {
    kBlendModeNormal = 0,
    kBlendModePigment = 1,
    kBlendModeMinMul = 2,
};

// The user-visible state of one drawing tool. Setters store without clamping and notify observers on
// every set; callers keep width and flow within the limits.
class MarkingTool : public ns::Object {
public:
    MarkingTool() = default;

    // Widths and flows as (minimum, default, maximum).
    static std::shared_ptr<MarkingTool> createMarkingTool(const std::string& name, std::int32_t type, cg::Color color,
                                                          std::array<double, 3> width, std::array<double, 3> flow,
                                                          std::int32_t blending, const std::string& imageName);
    static std::shared_ptr<MarkingTool> createPencil();
    static std::shared_ptr<MarkingTool> createPen();
    static std::shared_ptr<MarkingTool> createEraser();
    static std::shared_ptr<MarkingTool> createLargeCopic();
    static std::shared_ptr<MarkingTool> createSmallCopic();
    static std::shared_ptr<MarkingTool> createBrush();
    static std::shared_ptr<MarkingTool> createWatercolor();
    static cg::Color defaultColor() { return {127 / 255.0, 127 / 255.0, 127 / 255.0, 1}; }

    // The stored form inside the application state.
    ns::DictionaryPtr toDictionary() const;
    void fromDictionary(const ns::DictionaryPtr& dictionary);

    // Stored codes keep the older numbering: retired and unknown codes read back as the pencil.
    std::int64_t markingTypeToPersistedValue() const;
    static std::int32_t markingTypeFromPersistedValue(std::int64_t code);

    // Brush tool with a brush: warms the brush manager for that brush on a background queue.
    void warmForUse() const;

    const std::string& name() const { return name_; }
    void setName(std::string v) { setObservedValue("name", name_, std::move(v)); }
    std::int32_t markingType() const { return markingType_; }
    void setMarkingType(std::int32_t v) { setObservedValue("markingType", markingType_, v); }
    cg::Color color() const { return color_; }
    void setColor(cg::Color v) { setObservedValue("color", color_, v); }
    double width() const { return width_; }
    void setWidth(double v) { setObservedValue("width", width_, v); }
    double flow() const { return flow_; }
    void setFlow(double v) { setObservedValue("flow", flow_, v); }
    std::int32_t blending() const { return blending_; }
    void setBlending(std::int32_t v) { setObservedValue("blending", blending_, v); }
    const std::optional<std::string>& brushGuid() const { return brushGuid_; }
    void setBrushGuid(std::optional<std::string> v) { setObservedValue("brushGuid", brushGuid_, std::move(v)); }
    double minimumWidth() const { return minimumWidth_; }
    void setMinimumWidth(double v) { setObservedValue("minimumWidth", minimumWidth_, v); }
    // The brush tool takes these three from the brush library's description of its brush.
    double maximumWidth() const;
    void setMaximumWidth(double v) { setObservedValue("maximumWidth", maximumWidth_, v); }
    double defaultWidth() const;
    void setDefaultWidth(double v) { setObservedValue("defaultWidth", defaultWidth_, v); }
    double defaultFlow() const;
    void setDefaultFlow(double v) { setObservedValue("defaultFlow", defaultFlow_, v); }
    double minimumFlow() const { return minimumFlow_; }
    void setMinimumFlow(double v) { setObservedValue("minimumFlow", minimumFlow_, v); }
    double maximumFlow() const { return maximumFlow_; }
    void setMaximumFlow(double v) { setObservedValue("maximumFlow", maximumFlow_, v); }
    std::int32_t defaultBlending() const { return defaultBlending_; }
    void setDefaultBlending(std::int32_t v) { setObservedValue("defaultBlending", defaultBlending_, v); }
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string v) { setObservedValue("imageName", imageName_, std::move(v)); }

    bool isEditable() const;
    bool isEraser() const { return markingType_ == kMarkingTypeEraser; }

    // The colour in the stored form, and back; none for data that does not hold a colour.
    static ns::Data archiveColor(cg::Color color);
    static std::optional<cg::Color> unarchiveColor(const ns::Data& data);

private:
    bool isBrush() const { return markingType_ == kMarkingTypeBrush; }
    ns::DictionaryPtr brushInfo() const;

    std::string name_;
    std::int32_t markingType_ = kMarkingTypePencil;
    cg::Color color_ = defaultColor();
    double width_ = 0;
    double flow_ = 0;
    std::int32_t blending_ = kBlendModeNormal;
    std::optional<std::string> brushGuid_;
    double minimumWidth_ = 0;
    double maximumWidth_ = 0;
    double defaultWidth_ = 0;
    double minimumFlow_ = 0;
    double maximumFlow_ = 0;
    double defaultFlow_ = 0;
    std::int32_t defaultBlending_ = kBlendModeNormal;
    std::string imageName_;
};
