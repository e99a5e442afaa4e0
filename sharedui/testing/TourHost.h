#pragma once

#include "sharedui/tour/OGQTourDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace sharedui::testing {

// The four kinds of tour page (inspiration, cloud, a plain one, feedback), in the order the application shows
// them, on pictures the program has. Made for the device set now, as pages lay themselves out for it.
std::vector<std::shared_ptr<OGQTourPageViewController>> fourTourPages();
// A page with only a heading and a description.
std::shared_ptr<OGQTourPageViewController> plainTourPage(const std::string& heading);

// A tour's host: the pages it is given, asked for once; what the sign-in bar told it.
struct TourHost : OGQTourDelegate {
    std::vector<std::shared_ptr<OGQTourPageViewController>> pages;
    int pagesAsked = 0;
    ui::Color accent{0.13, 0.53, 0.73, 1};
    std::vector<std::string> told;
    bool inProgress = false;

    std::vector<std::shared_ptr<OGQTourPageViewController>> tourViewControllerPages() override
    {
        ++pagesAsked;
        return pages;
    }
    ui::Color accentColor() override { return accent; }
    void signIn() override { told.push_back("signIn"); }
    void createVoruzaID() override { told.push_back("createVoruzaID"); }
    bool isAuthenticationInProgress() override { return inProgress; }
};

} // namespace sharedui::testing
