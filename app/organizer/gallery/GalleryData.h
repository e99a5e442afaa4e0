#pragma once

#include "sharedui/content/feed/OGQCommunityData.h"

// The gallery's list is the content browser's community list.
using GalleryData = OGQCommunityData;
