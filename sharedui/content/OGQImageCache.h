#pragma once

#include "kit/TWKOrderedCache.h"
#include "kit/utils/TWKImageCache.h"
#include "sharedui/base/OGQImageAssetProtocol.h"

// The content browser's image cache and ordered cache are the kit's, under the library's names: one loader, one
// set of rules (only http and https fetched, a cached head never stalls its list).
using OGQImageCache = TWKImageCache;
using OGQImageUtil = TWKImageUtil;
using OGQImageParms = TWKImageParms;
using OGQWaitForPreviewImageParms = TWKWaitForPreviewImageParms;
using OGQOrderedCache = TWKOrderedCache;
using OGQImageAssetPtr = TWKImageAssetPtr;
using OGQImageResult = TWKImageResult;
