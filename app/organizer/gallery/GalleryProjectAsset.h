#pragma once

#include "sharedui/content/feed/OGQCommunityProjectAsset.h"

// A gallery project is the content browser's community project.
using GalleryProjectAsset = OGQCommunityProjectAsset;
