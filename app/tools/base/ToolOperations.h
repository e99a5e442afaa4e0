#pragma once

#include "platform/graphics/BitmapContext.h"

#include <cstdint>
#include <memory>
#include <string>

class VoruzaLibraryComposite;

// The work behind ToolCommands on the application state's marking tools. Main thread; no state of its own.
class ToolOperations {
public:
    // Every marking tool back to its defaults: the pencil current (unless a stroke is running), the default
    // brush and brush library, each tool's colour, width, flow and blend mode.
    static void setToolDefaults();
    // The current tool's width and flow, pinned to its range.
    static void setWidth(double width);
    static void setFlow(double flow);
    // Callers pass 0 to 2; stored as given.
    static void setBlending(std::int32_t blending);
    static void setColor(cg::Color color);
    // All seven tools, the eraser too.
    static void setColorOnAllDrawingTools(cg::Color color);
    // Makes the tool of the type current; refused while a stroke runs. A type outside 0 to 6 finds no tool
    // and changes nothing.
    static void setCurrentMarkingTool(std::int32_t markingType);
    // Points the brush tool at the first default brush; nothing happens without one.
    static void setCurrentBrushToDefault();
    // Gives the brush tool another brush with that brush's width and flow and the normal blend mode; the same
    // brush keeps everything.
    static void setCurrentBrushToBrushWithGUID(const std::string& guid);
    // The user's default design library, "My Library" made (and synced) when there is none.
    static void setCurrentBrushLibraryToDefault();
    // Switches the brush store to the library and records its id; nil stands for no library.
    static void setCurrentBrushLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library);
};
