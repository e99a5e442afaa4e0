#pragma once

#include <memory>

class VoruzaLibraryComposite;

// What the application core needs of the editing tools' operations. Main thread.
class ToolOperations {
public:
    // Points the brush tool at the first default brush; nothing happens without one.
    static void setCurrentBrushToDefault();
    // Every marking tool back to its defaults: the pencil current (unless a page is open, where a stroke
    // may be running), the default brush and brush library, each tool's colour, width, flow and blend mode.
    static void setToolDefaults();
    // The user's default design library, "My Library" made (and synced) when there is none.
    static void setCurrentBrushLibraryToDefault();
    // Switches the brush store to the library and records its id; nil stands for no library.
    static void setCurrentBrushLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library);
};
