#pragma once

#include "kit/utils/TWKViewAnimations.h"

// The fade-in of an image that arrived after its cell was shown is the kit's one fade.
using ViewAnimations = TWKViewAnimations;
