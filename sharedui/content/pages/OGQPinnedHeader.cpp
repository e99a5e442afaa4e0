#include "sharedui/content/pages/OGQPinnedHeader.h"

#include <algorithm>

double OGQPinnedHeaderOffset(double y, double L, double C, double B, double T, OGQPinnedHeaderRest rest)
{
    if (L < C && L - y < B)
        y = std::max(0.0, L - B);
    return rest == OGQPinnedHeaderRest::AtTheTopEdge ? std::max(y, T) : y + T;
}
