/*
 * Creates the process's stroke state on the first call to instance().
 */
#include "app/drawing/state/ActiveStrokingState.h"

#include "app/model/MarkingTool.h"
#include "engine/artwork/Layer.h"

ActiveStrokingState& ActiveStrokingState::instance()
{
    static ActiveStrokingState state;
    return state;
}
