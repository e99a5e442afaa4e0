#pragma once

namespace ui {

// The application's network-activity flag (the status bar's spinner). The desktop has no status bar, so the
// flag is kept and shows nothing. Any thread.
bool isNetworkActivityIndicatorVisible();
void setNetworkActivityIndicatorVisible(bool visible);

} // namespace ui
