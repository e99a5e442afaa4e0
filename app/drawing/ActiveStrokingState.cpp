/*
 * Builds the one shared stroke state on the first call.
 */
#include "app/drawing/ActiveStrokingState.h"

#include "app/model/MarkingTool.h"
#include "app/page/PageContents.h"

ActiveStrokingState& ActiveStrokingState::instance()
{
    static ActiveStrokingState state;
    return state;
}
