#pragma once

#include "sharedui/content/OGQCommunityAsset.h"

// A gallery picture is the content browser's community picture.
using GalleryAsset = OGQCommunityAsset;
