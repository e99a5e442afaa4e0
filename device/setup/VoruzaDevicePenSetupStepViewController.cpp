/*
 * Passes a finished step or a pen touch to the delegate, if one is alive; completion is recorded
 * before that call.
 */
#include "device/setup/VoruzaDevicePenSetupStepViewController.h"

void VoruzaDevicePenSetupStepViewController::markStepCompleted()
{
    completed_ = true;
    if (auto d = delegate())
        d->stepCompleted();
}

void VoruzaDevicePenSetupStepViewController::penTouchesBegan()
{
    if (auto d = delegate())
        d->penTouchBegan();
}

void VoruzaDevicePenSetupStepViewController::penTouchesEnded()
{
    if (auto d = delegate())
        d->penTouchEnded();
}
