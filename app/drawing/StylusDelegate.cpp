#include "app/drawing/StylusDelegate.h"

namespace {
std::shared_ptr<StylusDelegate>& slot()
{
    static std::shared_ptr<StylusDelegate> delegate;
    return delegate;
}
} // namespace

std::shared_ptr<StylusDelegate> StylusDelegate::instance()
{
    if (!slot())
        slot() = std::make_shared<RecordingStylusDelegate>();
    return slot();
}

void StylusDelegate::setInstance(std::shared_ptr<StylusDelegate> delegate)
{
    slot() = std::move(delegate);
}
