/*
 * Builds the drawing tools from fixed limits and converts their state to and from the stored
 * dictionary. Most tools answer with the limits they were given, while the brush tool asks the
 * brush library about its current brush, so its answers can change with brushGuid_. Because of
 * that the marking type steers much of the code: it must be set before limits are read. Stored
 * type codes differ from the ones in memory and pass through a pair of conversion functions.
 */
#include "app/model/MarkingTool.h"

#include "brushdata/BrushesManager.h"
#include "engine/brushengine/Parameters.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/text/Scanner.h"

#include <algorithm>

namespace {

constexpr double kBrushMaximumWidth = 500;
constexpr double kRibbonBrushMaximumWidth = 100;

// Missing info gives empty text, so a comparison with "ribbonBrush" fails and the ordinary brush
// rule applies.
std::string textFor(const ns::DictionaryPtr& info, const std::string& key)
{
    return info ? info->objectForKey(key).stringOr() : std::string();
}

bool has(const ns::DictionaryPtr& info, const std::string& key)
{
    return info && !info->objectForKey(key).isNull();
}

} // namespace

std::shared_ptr<MarkingTool> MarkingTool::createMarkingTool(const std::string& name, std::int32_t type, cg::Color color,
                                                            std::array<double, 3> width, std::array<double, 3> flow,
                                                            std::int32_t blending, const std::string& imageName)
{
    auto tool = std::make_shared<MarkingTool>();
    tool->setName(name);
    // The type goes in before the default getters are called further down, since they choose
    // between the stored field and the brush library by it.
    tool->setMarkingType(type);
    tool->setColor(color);
    tool->setMinimumWidth(width[0]);
    tool->setDefaultWidth(width[1]);
    tool->setMaximumWidth(width[2]);
    tool->setMinimumFlow(flow[0]);
    tool->setDefaultFlow(flow[1]);
    tool->setMaximumFlow(flow[2]);
    // Through the getters, so the brush tool starts from its brush rule.
    tool->setWidth(tool->defaultWidth());
    tool->setFlow(tool->defaultFlow());
    // The default is kept beside the current mode, so later changes to blending leave it intact.
    tool->setDefaultBlending(blending);
    tool->setBlending(blending);
    tool->setImageName(imageName);
    return tool;
}

std::shared_ptr<MarkingTool> MarkingTool::createPencil()
{
    // Reads as width 1.5 to 10 starting at 3, and flow 0.05 to 1.5 starting at 1.
    return createMarkingTool("Pencil", kMarkingTypePencil, defaultColor(), {1.5, 3, 10}, {0.05, 1, 1.5},
                             kBlendModeNormal, "tools_pencil.png");
}

std::shared_ptr<MarkingTool> MarkingTool::createPen()
{
    return createMarkingTool("Pen", kMarkingTypePen, defaultColor(), {1.5, 3.5, 10}, {0.05, 1, 1}, kBlendModeNormal,
                             "tools_pen.png");
}

std::shared_ptr<MarkingTool> MarkingTool::createEraser()
{
    return createMarkingTool("Eraser", kMarkingTypeEraser, defaultColor(), {2, 20, 40}, {0.1, 1, 1}, kBlendModeNormal,
                             "tools_eraser.png");
}

std::shared_ptr<MarkingTool> MarkingTool::createLargeCopic()
{
    return createMarkingTool("LargeCopic", kMarkingTypeLargeCopic, defaultColor(), {15, 30, 60}, {0.05, 1, 1.25},
                             kBlendModePigment, "tools_copic_chisel.png");
}

std::shared_ptr<MarkingTool> MarkingTool::createSmallCopic()
{
    return createMarkingTool("SmallCopic", kMarkingTypeSmallCopic, defaultColor(), {4, 15, 30}, {0.05, 1, 1.5},
                             kBlendModePigment, "tools_copic_brush.png");
}

std::shared_ptr<MarkingTool> MarkingTool::createBrush()
{
    // The default and maximum width and the default flow given here are stored, but the getters
    // answer by the brush rule for this type.
    return createMarkingTool("Brush", kMarkingTypeBrush, defaultColor(), {1, 1, 500}, {0.01, 1, 1}, kBlendModeNormal,
                             "");
}

std::shared_ptr<MarkingTool> MarkingTool::createWatercolor()
{
    return createMarkingTool("Watercolor", kMarkingTypeWatercolor, defaultColor(), {10, 50, 100}, {0.2, 0.7, 1},
                             kBlendModeNormal, "tools_watercolor.png");
}

// Asked anew on each call and not cached, so a new brushGuid_ takes effect at once. Without a
// manager the result is null, which textFor and has accept.
ns::DictionaryPtr MarkingTool::brushInfo() const
{
    auto manager = BrushesManager::instance();
    return manager ? manager->getBrushInfo(brushGuid_) : nullptr;
}

// For the brush tool the limit depends only on the kind of brush: 100 for a ribbon brush, 500 for
// others and when no info is found.
double MarkingTool::maximumWidth() const
{
    if (!isBrush())
        return maximumWidth_;
    return textFor(brushInfo(), "type") == "ribbonBrush" ? kRibbonBrushMaximumWidth : kBrushMaximumWidth;
}

double MarkingTool::defaultWidth() const
{
    if (!isBrush())
        return defaultWidth_;
    auto info = brushInfo();
    // Without a library default the current width serves instead. For a brush that is not a
    // ribbon, 620 would come out as 500.
    double value = has(info, "defaultWidth") ? ns::stringDoubleValue(textFor(info, "defaultWidth")) : width_;
    // A ribbon brush keeps its own default uncapped.
    if (textFor(info, "type") != "ribbonBrush")
        value = std::min(value, kBrushMaximumWidth);
    return value;
}

double MarkingTool::defaultFlow() const
{
    if (!isBrush())
        return defaultFlow_;
    auto info = brushInfo();
    // The library gives flow in percent.
    return has(info, "defaultFlow") ? ns::stringDoubleValue(textFor(info, "defaultFlow")) / 100.0 : 1.0;
}

bool MarkingTool::isEditable() const
{
    // A tool whose minimum and maximum width are equal leaves no width to choose. The brush tool
    // counts as editable whatever its limits.
    return isBrush() || minimumWidth_ != maximumWidth();
}

// The memory value must not be stored directly: kMarkingTypeLargeCopic is 3, which as a stored
// code means the eraser, so it is written as 7. A type outside the list is written as it stands;
// 12, for instance, reads back as the pencil.
std::int64_t MarkingTool::markingTypeToPersistedValue() const
{
    switch (markingType_) {
    case kMarkingTypePencil:
        return 0;
    case kMarkingTypePen:
        return 1;
    case kMarkingTypeEraser:
        return 3;
    case kMarkingTypeLargeCopic:
        return 7;
    case kMarkingTypeSmallCopic:
        return 8;
    case kMarkingTypeBrush:
        return 9;
    case kMarkingTypeWatercolor:
        return 10;
    default:
        return markingType_;
    }
}

// Must stay the inverse of markingTypeToPersistedValue, so a new type needs a case in both. Code
// 0, the pencil, is covered by the default branch.
std::int32_t MarkingTool::markingTypeFromPersistedValue(std::int64_t code)
{
    switch (code) {
    case 1:
        return kMarkingTypePen;
    case 3:
        return kMarkingTypeEraser;
    case 7:
        return kMarkingTypeLargeCopic;
    case 8:
        return kMarkingTypeSmallCopic;
    case 9:
        return kMarkingTypeBrush;
    case 10:
        return kMarkingTypeWatercolor;
    default:
        return kMarkingTypePencil;
    }
}

ns::Data MarkingTool::archiveColor(cg::Color color)
{
    auto components = ns::Dictionary::create(
        {{"red", color.red}, {"green", color.green}, {"blue", color.blue}, {"alpha", color.alpha}});
    // If the property list cannot be written the result is empty data, not an error.
    return ns::PropertyListSerialization::dataWithPropertyList(components, ns::PropertyListFormat::Binary)
        .value_or(ns::Data());
}

std::optional<cg::Color> MarkingTool::unarchiveColor(const ns::Data& data)
{
    auto plist = ns::PropertyListSerialization::propertyListWithData(data);
    if (!plist || !plist->isDictionary())
        return std::nullopt;
    auto d = plist->dictionary();
    // All four components must be present as numbers, so a partly filled record never yields a
    // colour.
    for (const char* key : {"red", "green", "blue", "alpha"})
        if (!d->objectForKey(key).isNumber())
            return std::nullopt;
    return cg::Color{d->objectForKey("red").doubleValue(), d->objectForKey("green").doubleValue(),
                     d->objectForKey("blue").doubleValue(), d->objectForKey("alpha").doubleValue()};
}

ns::DictionaryPtr MarkingTool::toDictionary() const
{
    auto d = ns::Dictionary::create();
    d->setObject(name_, "name");
    d->setObject(markingTypeToPersistedValue(), "markingType");
    d->setObject(archiveColor(color_), "color");
    d->setObject(width_, "width");
    d->setObject(flow_, "flow");
    // Only the three known modes have a stored form; reading the dictionary back then gives normal.
    if (blending_ >= kBlendModeNormal && blending_ <= kBlendModeMinMul)
        d->setObject(blending_, "blending");
    // A brush tool without a brush stores empty text, which reads back as empty text and not as
    // none. warmForUse treats the two alike.
    if (isBrush())
        d->setObject(brushGuid_.value_or(std::string()), "brushGuid");
    return d;
}

// Missing entries keep the tool's present values, except blending, which falls back to normal. The
// type is read before the width because maximumWidth() depends on it.
void MarkingTool::fromDictionary(const ns::DictionaryPtr& d)
{
    if (!d)
        return;
    if (const auto& v = d->objectForKey("name"); !v.isNull())
        setName(v.stringOr());
    if (const auto& v = d->objectForKey("markingType"); !v.isNull())
        setMarkingType(markingTypeFromPersistedValue(v.integerValue()));
    // Data that does not decode to a colour leaves the present colour in place.
    if (const auto& v = d->objectForKey("color"); v.isData()) {
        if (auto color = unarchiveColor(*v.data()))
            setColor(*color);
    }
    if (const auto& v = d->objectForKey("width"); !v.isNull()) {
        // The value is narrowed to float first, so 3.3 becomes about 3.29999995. It is then held
        // within the limits: for the pen, 25 gives 10 and 0.5 gives 1.5. Flow below is narrowed
        // too, but not limited.
        float stored = float(v.doubleValue());
        setWidth(std::max(minimumWidth_, std::min(double(stored), maximumWidth())));
    }
    if (const auto& v = d->objectForKey("flow"); !v.isNull())
        setFlow(float(v.doubleValue()));
    // A missing entry reads as 0, which is kBlendModeNormal. A value outside the known modes is
    // ignored and the present mode stays.
    std::int64_t blending = d->objectForKey("blending").integerValue();
    if (blending >= kBlendModeNormal && blending <= kBlendModeMinMul)
        setBlending(std::int32_t(blending));
    if (const auto& v = d->objectForKey("brushGuid"); !v.isNull())
        setBrushGuid(v.stringOr());
}

void MarkingTool::warmForUse() const
{
    if (!isBrush() || !brushGuid_ || brushGuid_->empty())
        return;
    auto manager = BrushesManager::instance();
    if (!manager)
        return;
    // The block gets its own copy of the text and does not capture this, so the tool may change or
    // be destroyed before the block runs.
    std::string guid = *brushGuid_;
    ns::dispatch::async(ns::dispatch::globalQueue(), [manager, guid] {
        // The scratch record only makes the manager resolve the brush before its first stroke.
        BrushEngine::Parameters scratch;
        manager->setParams(scratch, guid);
    });
}
