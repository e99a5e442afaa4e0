#pragma once

#include "app/model/AnyCommand.h"
#include "platform/graphics/BitmapContext.h"

#include <cstdint>
#include <memory>
#include <string>

class VoruzaLibraryComposite;

// The tool changes the interface and the application core ask for; each forwards to ToolOperations.
class ToolCommands : public AnyCommand {
public:
    static void setWidth(double width);
    static void setFlow(double flow);
    static void setBlending(std::int32_t blending);
    static void setColor(cg::Color color);
    static void setCurrentMarkingTool(std::int32_t markingType);
    static void setColorOnAllDrawingTools(cg::Color color);
    static void setCurrentBrush(const std::string& guid);
    static void setCurrentBrushLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library);
};
