#include "app/tools/ToolOperations.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"

namespace {
constexpr std::uint32_t kBrushTool = 5;
}

void ToolOperations::setCurrentBrushToDefault()
{
    auto model = Model::instance();
    if (!model || !model->appData() || !model->defaultBrushes() || model->defaultBrushes()->empty())
        return;
    const auto& tools = model->appData()->appState()->availableMarkingTools();
    auto tool = tools.find(kBrushTool);
    if (tool == tools.end() || !tool->second)
        return;
    auto first = (*model->defaultBrushes())[0].dictionary();
    if (!first)
        return;
    if (const std::string* guid = first->objectForKey("brushGUID").string())
        tool->second->setBrushGuid(*guid);
}
