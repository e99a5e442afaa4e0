#pragma once

#include "platform/ui/system/DocumentInteractionController.h"

#include <memory>
#include <vector>

namespace ui::testing {

// Stands in for the open-in menu: keeps what was shown and lets the test pick an application or close it.
class RecordingDocumentMenu : public DocumentInteractionMenuPresenter {
public:
    struct Shown {
        std::weak_ptr<DocumentInteractionController> controller;
        Rect rect;
        View* view;
    };
    // Installs a new one as the menu presenter; the test puts back none when done.
    static std::shared_ptr<RecordingDocumentMenu> install();
    ~RecordingDocumentMenu() override;

    bool presentOpenInMenu(DocumentInteractionController& controller, Rect rect, View& inView, bool animated) override;
    void dismissMenu(DocumentInteractionController& controller, bool animated) override;

    // The person picks an application from the shown menu: it gets the file, then the menu goes.
    void chooseApplication(const std::string& application);
    // The person closes the menu without a choice.
    void close();

    bool answersNoApplication = false;
    std::vector<Shown> shown;
    int dismissed = 0;
};

} // namespace ui::testing
