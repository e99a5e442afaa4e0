#pragma once

#include "kit/TWKAnyCommand.h"

// Base of the application's own command classes.
class AnyCommand : public TWKAnyCommand {};
