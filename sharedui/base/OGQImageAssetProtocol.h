#pragma once

#include "kit/utils/TWKImageCache.h"

// An image the content browser's image cache loads: type 1 from the device, 0 and 2 from their URLs. One
// protocol: the image cache of kit/utils declares it, and the library uses it under its own name.
using OGQImageAssetProtocol = TWKImageAssetProtocol;
