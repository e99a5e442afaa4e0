/*
 * Builds the picker and passes the user's answer on to the delegate; the picker neither stores the
 * chosen cloud nor dismisses itself.
 */
#include "sharedui/OGQCloudPickerViewController.h"

std::shared_ptr<OGQCloudPickerViewController>
OGQCloudPickerViewController::createWithDelegate(const std::shared_ptr<OGQCloudPickerDelegate>& delegate,
                                                 bool indicateDefaultCloud)
{
    auto picker = make<OGQCloudPickerViewController>();
    picker->delegate_ = delegate;
    picker->indicateDefaultCloud_ = indicateDefaultCloud;
    return picker;
}

void OGQCloudPickerViewController::selectCloud(const std::shared_ptr<VoruzaCloud>& cloud)
{
    // Locking holds the delegate for the length of the call; once it is gone, the answer is
    // dropped.
    if (auto d = delegate())
        d->didSelectCloud(*this, cloud);
}

void OGQCloudPickerViewController::cancel()
{
    if (auto d = delegate())
        d->didCancelCloudPicker(*this);
}
