#pragma once

// Where a pinned page header goes: how far below its natural place, given the content offset y, the layout's
// content height L, the view's content size height C, its bounds height B and the top inset T. When the content
// shrank (L < C) and what remains below the offset is shorter than the view, it is placed for L - B (0 at
// least). Pinned at the top edge, it never rises above the inset; floating, it rides the inset below the
// offset. Shared by the browser's and the organizer's page lists.
enum class OGQPinnedHeaderRest { AtTheTopEdge, BelowTheInset };
double OGQPinnedHeaderOffset(double y, double L, double C, double B, double T, OGQPinnedHeaderRest rest);
