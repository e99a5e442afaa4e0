/*
 * Puts a newly made frame loop into ApplicationCommands and clears that slot in the destructor.
 */
#include "app/core/testing/FrameLoopScope.h"

#include "app/core/ApplicationCommands.h"
#include "engine/artwork/Animation.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"

FrameLoopScope::FrameLoopScope()
    : loop_(
          IOSComponentCoordinator::create(artwork::AnimationCoordinator::instance(), view::ViewCoordinator::instance()))
{
    ApplicationCommands::frameLoop_ = loop_;
}

FrameLoopScope::~FrameLoopScope()
{
    // Sets null, not an earlier scope's loop, so scopes must not be nested.
    ApplicationCommands::frameLoop_ = nullptr;
}
