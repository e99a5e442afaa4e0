#pragma once

#include "app/model/AnyCommand.h"

#include <memory>

class VoruzaLibraryComposite;

// The tool changes the interface and the application core ask for; each forwards to ToolOperations.
class ToolCommands : public AnyCommand {
public:
    static void setCurrentBrushLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library);
};
