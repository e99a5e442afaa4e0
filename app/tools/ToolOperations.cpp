/*
 * Resets the marking tools to their defaults and switches the current brush library. The model is
 * looked up again on each call, so nothing is cached here. setToolDefaults runs the brush and
 * library steps before its loop over the tools, and both ways of choosing a library end in
 * setCurrentBrushLibrary, which updates the brush store and the recorded id together.
 */
#include "app/tools/ToolOperations.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "brushdata/BrushesManager.h"
#include "kit/Localization.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"

namespace {
// Keys into the application state's map of marking tools.
constexpr std::uint32_t kPencilTool = 0;
constexpr std::uint32_t kBrushTool = 5;

std::shared_ptr<AppState> appState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}
} // namespace

void ToolOperations::setCurrentBrushToDefault()
{
    auto model = Model::instance();
    if (!model || !model->appData() || !model->defaultBrushes() || model->defaultBrushes()->empty())
        return;
    const auto& tools = model->appData()->appState()->availableMarkingTools();
    auto tool = tools.find(kBrushTool);
    if (tool == tools.end() || !tool->second)
        return;
    // Only the first entry counts; if it is no dictionary or has no string under "brushGUID", the
    // brush tool keeps the brush it has.
    auto first = (*model->defaultBrushes())[0].dictionary();
    if (!first)
        return;
    if (const std::string* guid = first->objectForKey("brushGUID").string())
        tool->second->setBrushGuid(*guid);
}

void ToolOperations::setToolDefaults()
{
    auto model = Model::instance();
    auto state = appState();
    if (!state)
        return;
    const auto& tools = state->availableMarkingTools();
    // The tool never changes under a running stroke; the drawing screen's edit state only exists while a
    // page is open, so the current tool is kept then.
    if (!model->pageEditState()) {
        if (auto pencil = tools.find(kPencilTool); pencil != tools.end() && pencil->second) {
            state->setCurrentMarkingTool(pencil->second);
            pencil->second->warmForUse();
        }
    }
    // Comes before the loop so that the brush tool already has its default brush when its default
    // width and flow are read.
    setCurrentBrushToDefault();
    setCurrentBrushLibraryToDefault();
    for (const auto& [type, tool] : tools) {
        if (!tool)
            continue;
        tool->setColor(MarkingTool::defaultColor());
        tool->setWidth(tool->defaultWidth());
        tool->setFlow(tool->defaultFlow());
        tool->setBlending(tool->defaultBlending());
    }
}

void ToolOperations::setCurrentBrushLibraryToDefault()
{
    // Stays null without a library manager, which the call at the end takes as no library.
    std::shared_ptr<VoruzaLibraryComposite> library;
    if (auto manager = VoruzaLibraryManager::sharedInstance()) {
        library = manager->getDefaultLibrary();
        if (!library) {
            library = manager->newLibraryWithName(
                twk::LocalizeZString("$$$/SyncManager/DefaultLibrary/MyLibrary=My Library"), nullptr);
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
    // Choosing the current library again stops here and does not update the brush store. A null
    // library has the empty id, so it also stops here when no library was recorded.
    if (libraryId == state->currentBrushesLibraryGUID())
        return;
    if (auto brushes = BrushesManager::instance())
        brushes->updateFromLibrary(libraryId);
    // Recorded even when there is no brush store to update.
    state->setCurrentBrushesLibraryGUID(libraryId);
}
