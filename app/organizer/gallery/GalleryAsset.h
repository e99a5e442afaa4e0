#pragma once

#include "sharedui/content/feed/OGQCommunityAsset.h"

// A gallery picture is the content browser's community picture.
using GalleryAsset = OGQCommunityAsset;
