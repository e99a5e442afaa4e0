/*
 * Passes the chosen brush library on to ToolOperations unchanged.
 */
#include "app/tools/ToolCommands.h"

#include "app/tools/ToolOperations.h"

void ToolCommands::setCurrentBrushLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    ToolOperations::setCurrentBrushLibrary(library);
}
