#include "kit/utils/TWKTouchVisualizer.h"

namespace {
bool gShown = false;
}

void TWKTouchVisualizer::show()
{
    gShown = true;
}
void TWKTouchVisualizer::hide()
{
    gShown = false;
}
bool TWKTouchVisualizer::isShown()
{
    return gShown;
}
