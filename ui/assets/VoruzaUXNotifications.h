#pragma once

// The names the asset and file browsers post to one another.

// A browser's data source ended a refresh or a page load; the object is the data source.
inline constexpr const char VoruzaUXEndRefreshNotification[] = "VoruzaUXEndRefreshNotification";
