#pragma once

#include "platform/foundation/AppConfiguration.h"

// The settings lookup lives in the foundation, so the kits below the application read it too.
using AppConfiguration = ns::AppConfiguration;
