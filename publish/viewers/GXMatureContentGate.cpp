/*
 * Turns an access value into a ready alert: it picks a row of texts by the kind of content and the
 * value, looks each text up, and ties one or two buttons to a shared callback. The tables hold
 * only keys and English wordings, so the lookup happens anew for each alert. The row order, the
 * range check and the choice reported by the second button depend on each other and have to change
 * together. Presenting the alert is left to the caller.
 */
#include "publish/viewers/GXMatureContentGate.h"

#include "platform/ui/containers/AlertController.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <optional>
#include <string>

namespace {

// Holds plain pointers to string literals, which live as long as the program, so copying it is
// cheap.
struct Text {
    const char* key;
    const char* english;
};
struct GateTexts {
    // Without a title the alert gets an empty one and the message alone carries the wording.
    std::optional<Text> title;
    Text message;
    Text cancel;
    // Without this the alert has the cancel button only.
    std::optional<Text> confirm;
};

// Access 1 to 4, one table per kind of content.
const GateTexts kProjectTexts[] = {
    {std::nullopt,
     {"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_LOGGED_OUT_TITLE",
      "Log in to Folivo to view projects containing adult content"},
     {"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_LOGGED_OUT_CANCEL", "Go Back"},
     Text{"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_LOGGED_OUT_CONFIRM", "Log In"}},
    {Text{"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_GEO_TITLE", "This project contains adult content"},
     {"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_GEO_MESSAGE",
      "Because you live in a country where adult content is illegal, you can\u2019t view this project on Folivo."},
     {"IDS_FOLIVOSDK_PROJECT_RESTRICTED_CANCEL", "Back"},
     std::nullopt},
    {Text{"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_AGE_TITLE", "This project contains adult content"},
     {"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_AGE_MESSAGE",
      "Because you are under 18 years old, you can\u2019t access adult content on Folivo."},
     {"IDS_FOLIVOSDK_PROJECT_RESTRICTED_CANCEL", "Back"},
     std::nullopt},
    {Text{"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_TITLE", "This project contains adult content"},
     {"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_MESSAGE",
      "You currently have Safe Browsing turned on. Would you like to turn off Safe Browsing to view projects on "
      "Folivo that contain adult content?"},
     {"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_CANCEL", "Go Back"},
     Text{"IDS_FOLIVOSDK_PROJECT_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_CONFIRM", "Turn Off"}},
};

// Rows must stand in the same order as in kProjectTexts, since both tables are read with the same
// index.
const GateTexts kWorkInProgressTexts[] = {
    {std::nullopt,
     {"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_LOGGED_OUT_TITLE",
      "Log in to Folivo to view work in progress containing adult content"},
     {"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_LOGGED_OUT_CANCEL", "Go Back"},
     Text{"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_LOGGED_OUT_CONFIRM", "Log In"}},
    {Text{"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_GEO_TITLE", "This work in progress contains adult content"},
     {"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_GEO_MESSAGE",
      "Because you live in a country where adult content is illegal, you can\u2019t view this work in progress on "
      "Folivo."},
     {"IDS_FOLIVOSDK_WIP_RESTRICTED_CANCEL", "Back"},
     std::nullopt},
    {Text{"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_AGE_TITLE", "This work in progress contains adult content"},
     {"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_AGE_MESSAGE",
      "Because you are under 18 years old, you can\u2019t access adult content on Folivo."},
     {"IDS_FOLIVOSDK_WIP_RESTRICTED_CANCEL", "Back"},
     std::nullopt},
    {Text{"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_TITLE",
          "This work in progress contains adult content"},
     {"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_MESSAGE",
      "You currently have Safe Browsing turned on. Would you like to turn off Safe Browsing to view work in progress "
      "on Folivo that contains adult content?"},
     {"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_CANCEL", "Go Back"},
     Text{"IDS_FOLIVOSDK_WIP_ADULT_CONTENT_RESTRICTED_BY_SETTINGS_CONFIRM", "Turn Off"}},
};

// Runs when an alert is made and not when the tables are initialised, so no lookup happens at
// program start.
std::string textOf(const Text& text)
{
    return project_viewer::text(text.key, text.english);
}

} // namespace

std::shared_ptr<ui::AlertController> GXMatureContentAlert(long access, GXGatedContent content,
                                                          std::function<void(GXGateChoice)> choose)
{
    // Must come before the index is computed: an access of 0 would become -1 and then a huge
    // unsigned number.
    if (access < 1 || access > 4)
        return nullptr;
    // Access 3 reads row 2, the age texts. Content other than a project takes the work-in-progress
    // table.
    const GateTexts& texts =
        (content == GXGatedContent::Project ? kProjectTexts : kWorkInProgressTexts)[std::size_t(access - 1)];
    auto alert = ui::AlertController::create(texts.title ? textOf(*texts.title) : std::string(), textOf(texts.message),
                                             ui::AlertControllerStyle::Alert);
    // Both buttons hold the same function object through this pointer, and it lives as long as
    // either handler does, beyond the return of this function.
    auto shared = std::make_shared<std::function<void(GXGateChoice)>>(std::move(choose));
    // Works in two steps: called with a choice, it returns the handler that reports that choice
    // when pressed. An empty callback is tested for at the press, so the button then does nothing.
    const auto answer = [shared](GXGateChoice choice) {
        return [shared, choice](ui::AlertAction&) {
            if (*shared)
                (*shared)(choice);
        };
    };
    alert->addAction(
        ui::AlertAction::create(textOf(texts.cancel), ui::AlertActionStyle::Cancel, answer(GXGateChoice::GoBack)));
    // Only rows 1 and 4 have this text, so "not 1" can stand for 4 below. Giving row 2 or 3 a
    // confirm text would make its button report turning off safe browsing.
    if (texts.confirm)
        alert->addAction(
            ui::AlertAction::create(textOf(*texts.confirm), ui::AlertActionStyle::Default,
                                    answer(access == 1 ? GXGateChoice::LogIn : GXGateChoice::TurnOffSafeBrowsing)));
    return alert;
}
