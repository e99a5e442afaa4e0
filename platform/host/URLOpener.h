#pragma once

#include <string>

namespace ui {
class Application;
}

namespace desktop {

// Hands an address to the desktop's opener (xdg-open): http and https to the browser, mailto to mail.
// Other schemes are refused. The opener runs without a shell and is not waited for; false when it could
// not be started.
[[nodiscard]] bool openURLInSystem(const std::string& url);
// The application's openURL goes to the desktop for those three schemes.
void installURLOpener(ui::Application& application);

} // namespace desktop
