#pragma once

// The names the asset and file browsers post to one another.

// The folder screens reload their folder; posted with no object after a sign-in within an open browser.
inline constexpr const char VoruzaUXBeginRefreshNotification[] = "VoruzaUXBeginRefreshNotification";
// A browser's data source ended a refresh or a page load; the object is the data source.
inline constexpr const char VoruzaUXEndRefreshNotification[] = "VoruzaUXEndRefreshNotification";

// Posted before the storage layer switches to another account; an open browser signs out on it.
inline constexpr const char kVoruzaStorageWillSwitchAccountNotification[] =
    "kVoruzaStorageWillSwitchAccountNotification";
