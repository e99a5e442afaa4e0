#pragma once

#include <functional>
#include <memory>

namespace ui {
class AlertController;
}

// What is held behind the gate: the texts are worded for each.
enum class GXGatedContent { Project, WorkInProgress };
// The ways out the gate's alert offers.
enum class GXGateChoice { GoBack, LogIn, TurnOffSafeBrowsing };

// The adult-content gate's alert for an access value (1 signed out, 2 region, 3 age, 4 safe browsing): why the
// item is held back, the way back first, then signing in (1) or turning safe browsing off (4). None for any
// other value. `choose` hears the button pressed.
[[nodiscard]] std::shared_ptr<ui::AlertController> GXMatureContentAlert(long access, GXGatedContent content,
                                                                        std::function<void(GXGateChoice)> choose);
