#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {

class AlertController;
class ViewController;

// Where a message of the desktop's services is shown: over whatever the main window presents.
std::shared_ptr<ViewController> topmostPresenter();

// Tells the user that an address could not be handed to the desktop (no browser or mail program could be
// started) in an alert that shows it, with "Copy Link" (the address on the pasteboard as text) and "OK".
// Presented over `over`, or over the topmost presenter; `onClose` runs after either button, told whether the
// address was copied. None when there is nothing to present over.
std::shared_ptr<AlertController> presentLinkNotOpened(const std::string& address,
                                                      const std::shared_ptr<ViewController>& over = nullptr,
                                                      std::function<void(bool copied)> onClose = nullptr);

// The application's openURL; where it fails, that alert. True when the address was handed over.
bool openURLOrOfferToCopy(const std::string& address);

} // namespace ui
