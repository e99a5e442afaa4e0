/*
 * Forwards each tool change to ToolOperations with its value untouched; range limits and the check
 * for a running stroke are applied there, so callers need not repeat them.
 */
#include "app/tools/base/ToolCommands.h"

#include "app/tools/base/ToolOperations.h"

void ToolCommands::setWidth(double width)
{
    // A width outside the current tool's range is pinned to the nearest end.
    ToolOperations::setWidth(width);
}

void ToolCommands::setFlow(double flow)
{
    ToolOperations::setFlow(flow);
}

void ToolCommands::setBlending(std::int32_t blending)
{
    ToolOperations::setBlending(blending);
}

void ToolCommands::setColor(cg::Color color)
{
    ToolOperations::setColor(color);
}

void ToolCommands::setCurrentMarkingTool(std::int32_t markingType)
{
    ToolOperations::setCurrentMarkingTool(markingType);
}

void ToolCommands::setColorOnAllDrawingTools(cg::Color color)
{
    ToolOperations::setColorOnAllDrawingTools(color);
}

void ToolCommands::setCurrentBrush(const std::string& guid)
{
    // Goes to the brush tool even while another tool is current, unlike width, flow, blending and
    // colour.
    ToolOperations::setCurrentBrushToBrushWithGUID(guid);
}

void ToolCommands::setCurrentBrushLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    ToolOperations::setCurrentBrushLibrary(library);
}
