#pragma once

// What the launch needs of the editing tools' operations.
class ToolOperations {
public:
    // Points the brush tool at the first default brush; nothing happens without one.
    static void setCurrentBrushToDefault();
};
