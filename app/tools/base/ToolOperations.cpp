/*
 * Applies tool changes to the marking tools held by the application state. Width, flow, blend mode
 * and colour go to the current tool, a brush choice goes to the brush tool whichever tool is
 * current, and a change of tool is refused while a stroke runs. setToolDefaults chains the other
 * operations: tool, brush and library first, then a loop that resets each tool's values. The model
 * is read afresh on each call, and without a model or state the tools stay as they are.
 */
#include "app/tools/base/ToolOperations.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/KeyValueReading.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "brushdata/BrushesManager.h"
#include "kit/Localization.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"

#include <algorithm>

namespace {

// Null when the model or its data is missing, so callers need only one check.
std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

// Null both for a type that is not in the map and for an entry without a tool. A negative type
// becomes a huge key through the cast, -1 turning into 4294967295, and so finds nothing.
std::shared_ptr<MarkingTool> toolOfType(const AppState& state, std::int32_t type)
{
    const auto& tools = state.availableMarkingTools();
    auto tool = tools.find(std::uint32_t(type));
    return tool == tools.end() ? nullptr : tool->second;
}

// The edit state sits above the model; its stroke flag is read by key so the tools need not link it.
bool isStroking()
{
    auto model = Model::instance();
    if (!model)
        return false;
    auto editState = model->objectValueForKey("pageEditState");
    // The cast gives null both without an edit state and for one that cannot be read by key;
    // either counts as not stroking.
    auto reading = dynamic_cast<const KeyValueReading*>(editState.get());
    return reading && reading->valueForKey("isStroking").boolValue();
}

// The empty string stands for every way of having no default brush: no model, no list, an empty
// list, or a first entry without a string GUID. Callers test for it before they set anything.
std::string firstDefaultBrushGuid()
{
    auto model = Model::instance();
    if (!model || !model->defaultBrushes() || model->defaultBrushes()->empty())
        return {};
    auto first = (*model->defaultBrushes())[0].dictionary();
    const std::string* guid = first ? first->objectForKey("brushGUID").string() : nullptr;
    return guid ? *guid : std::string();
}

} // namespace

void ToolOperations::setToolDefaults()
{
    auto state = appState();
    if (!state)
        return;
    // Refused while a stroke runs; the rest of the reset goes ahead all the same.
    setCurrentMarkingTool(kMarkingTypePencil);
    setCurrentBrushToDefault();
    setCurrentBrushLibraryToDefault();
    // Straight to the setters: the defaults lie in range, and the brush tool's are those of its new brush.
    for (const auto& [type, tool] : state->availableMarkingTools()) {
        if (!tool)
            continue;
        tool->setColor(MarkingTool::defaultColor());
        tool->setWidth(tool->defaultWidth());
        tool->setFlow(tool->defaultFlow());
        tool->setBlending(tool->defaultBlending());
    }
}

void ToolOperations::setWidth(double width)
{
    auto state = appState();
    auto tool = state ? state->currentMarkingTool() : nullptr;
    if (!tool)
        return;
    // The inner call limits the top and the outer one the bottom: with a range of 1 to 50, 80
    // becomes 50 and 0.2 becomes 1.
    tool->setWidth(std::max(tool->minimumWidth(), std::min(width, tool->maximumWidth())));
}

void ToolOperations::setFlow(double flow)
{
    auto state = appState();
    auto tool = state ? state->currentMarkingTool() : nullptr;
    if (!tool)
        return;
    tool->setFlow(std::max(tool->minimumFlow(), std::min(flow, tool->maximumFlow())));
}

void ToolOperations::setBlending(std::int32_t blending)
{
    auto state = appState();
    if (auto tool = state ? state->currentMarkingTool() : nullptr)
        tool->setBlending(blending);
}

void ToolOperations::setColor(cg::Color color)
{
    auto state = appState();
    if (auto tool = state ? state->currentMarkingTool() : nullptr)
        tool->setColor(color);
}

void ToolOperations::setColorOnAllDrawingTools(cg::Color color)
{
    auto state = appState();
    if (!state)
        return;
    for (const auto& [type, tool] : state->availableMarkingTools())
        if (tool)
            tool->setColor(color);
}

void ToolOperations::setCurrentMarkingTool(std::int32_t markingType)
{
    // The tool never changes in the middle of a stroke.
    if (isStroking())
        return;
    auto state = appState();
    auto tool = state ? toolOfType(*state, markingType) : nullptr;
    if (!tool)
        return;
    // The brush tool gets a brush before it becomes current. An unset GUID and an empty one both
    // count as none, while a brush chosen earlier stays. Only the GUID is set here; width and flow
    // are left alone.
    if (markingType == kMarkingTypeBrush && (!tool->brushGuid() || tool->brushGuid()->empty())) {
        if (std::string guid = firstDefaultBrushGuid(); !guid.empty())
            tool->setBrushGuid(guid);
    }
    state->setCurrentMarkingTool(tool);
    tool->warmForUse();
}

void ToolOperations::setCurrentBrushToDefault()
{
    if (std::string guid = firstDefaultBrushGuid(); !guid.empty())
        setCurrentBrushToBrushWithGUID(guid);
}

void ToolOperations::setCurrentBrushToBrushWithGUID(const std::string& guid)
{
    auto state = appState();
    auto brush = state ? toolOfType(*state, kMarkingTypeBrush) : nullptr;
    // Picking the same brush again returns here, so a width or flow the user has changed survives.
    // An unset GUID equals no string, so a brush tool without a brush goes on.
    if (!brush || brush->brushGuid() == guid)
        return;
    // Has to come first: the default width and flow read next depend on the brush.
    brush->setBrushGuid(guid);
    brush->setWidth(brush->defaultWidth());
    brush->setFlow(brush->defaultFlow());
    brush->setBlending(kBlendModeNormal);
    brush->warmForUse();
}

void ToolOperations::setCurrentBrushLibraryToDefault()
{
    // Stays null without a library manager; the last call then records that there is no library.
    std::shared_ptr<VoruzaLibraryComposite> library;
    if (auto manager = VoruzaLibraryManager::sharedInstance()) {
        library = manager->getDefaultLibrary();
        if (!library) {
            library = manager->newLibraryWithName(
                twk::LocalizeZString("$$$/SyncManager/DefaultLibrary/MyLibrary=My Library"), nullptr);
            // Only a library made just now needs this; an existing default library is used without
            // a sync.
            manager->sync();
        }
    }
    setCurrentBrushLibrary(library);
}

void ToolOperations::setCurrentBrushLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    auto state = appState();
    if (!state)
        return;
    const std::string libraryId = library ? library->libraryId() : std::string();
    // Stops before the store is updated when the library does not change, including from none to
    // none.
    if (libraryId == state->currentBrushesLibraryGUID())
        return;
    if (auto brushes = BrushesManager::instance())
        brushes->updateFromLibrary(libraryId);
    state->setCurrentBrushesLibraryGUID(libraryId);
}
