/*
 * Finds the catalogue's pictures by passing its resource bundle to the common image lookup, with
 * no caching of its own.
 */
#include "ui/assets/VoruzaUXAppLibraryImpl.h"

#include "model/network/base/VoruzaKitResources.h"
#include "ui/assets/common/VoruzaUXCommon.h"

std::shared_ptr<ns::Bundle> VoruzaUXAppLibraryImpl::frameworkBundle()
{
    return VoruzaKitResources::appLibraryBundle();
}

std::optional<cg::Image> VoruzaUXAppLibraryImpl::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}
