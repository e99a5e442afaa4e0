#pragma once

#include "kit/utils/TWKViewAnimations.h"

// The content browser's cells fade their covers in with the kit's one fade.
using OGQViewAnimations = TWKViewAnimations;
