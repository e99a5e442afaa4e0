#include "sharedui/OGQTourViewController.h"

std::shared_ptr<OGQTourViewController>
OGQTourViewController::createWithDelegate(const std::shared_ptr<OGQTourDelegate>& delegate)
{
    auto tour = make<OGQTourViewController>();
    tour->delegate_ = delegate;
    return tour;
}
