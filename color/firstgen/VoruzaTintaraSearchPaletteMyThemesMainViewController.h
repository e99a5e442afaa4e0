#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/ui/ViewController.h"

#include <memory>

class VoruzaTintaraSearchPaletteMyThemesTableViewController;

// The my-themes page: the my-themes list embedded as its first child, to which it passes what the search
// screen gives it.
class VoruzaTintaraSearchPaletteMyThemesMainViewController : public ui::ViewController {
public:
    static std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesMainViewController> create();
    const char* className() const override { return "VoruzaTintaraSearchPaletteMyThemesMainViewController"; }

    std::shared_ptr<VoruzaTintaraClient> tintaraClient() const { return tintaraClient_.lock(); }
    void setTintaraClient(const std::shared_ptr<VoruzaTintaraClient>& client);
    std::shared_ptr<VoruzaTintaraThemes> myTintaraThemes() const { return myTintaraThemes_.lock(); }
    void setMyTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    const VoruzaTintaraThemesBlock& tintaraMyThemesCompletion() const { return mine_; }
    void setTintaraMyThemesCompletion(VoruzaTintaraThemesBlock c);
    const VoruzaTintaraBlock& tintaraCirraneSignInCompletion() const { return signIn_; }
    void setTintaraCirraneSignInCompletion(VoruzaTintaraBlock c) { signIn_ = std::move(c); }
    const VoruzaTintaraBlock& tintaraCirraneSignUpCompletion() const { return signUp_; }
    void setTintaraCirraneSignUpCompletion(VoruzaTintaraBlock c) { signUp_ = std::move(c); }

    // The embedded list, once the page's view has loaded.
    std::shared_ptr<VoruzaTintaraSearchPaletteMyThemesTableViewController> myThemesList() const;
    std::shared_ptr<ui::View> containerViewMyThemesTableViewController() const { return container_.lock(); }

    void loadView() override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraSearchPaletteMyThemesMainViewController() = default;

private:
    void passOn(VoruzaTintaraSearchPaletteMyThemesTableViewController& list) const;

    std::weak_ptr<VoruzaTintaraClient> tintaraClient_;
    std::weak_ptr<VoruzaTintaraThemes> myTintaraThemes_;
    VoruzaTintaraThemesBlock mine_;
    VoruzaTintaraBlock signIn_, signUp_;
    std::weak_ptr<ui::View> container_;
};
