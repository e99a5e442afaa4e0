#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraClient.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/NavigationController.h"

#include <memory>
#include <optional>

class VoruzaTintaraPaletteViewController;

// The browser's navigation controller, the palette screen at its root. A host configures the browser
// through it; each setting is forwarded to the palette screen.
class VoruzaTintaraNavigationController : public ui::NavigationController {
public:
    static std::shared_ptr<VoruzaTintaraNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "VoruzaTintaraNavigationController"; }

    bool isPenTheSource() const { return isPenTheSource_; }
    void setIsPenTheSource(bool value);
    bool isPenTheCirraneAccountOwner() const { return isPenTheCirraneAccountOwner_; }
    void setIsPenTheCirraneAccountOwner(bool value);
    std::shared_ptr<VoruzaTintaraPaletteViewController> paletteViewController() const { return palette_.lock(); }
    std::shared_ptr<ui::NavigationBar> navigationBarTintaraNavigationBar() const { return bar_.lock(); }
    void setNavigationBarTintaraNavigationBar(const std::shared_ptr<ui::NavigationBar>& bar) { bar_ = bar; }

    // Makes the current top screen the palette screen first.
    void setTintaraClientInfo(const VoruzaTintaraClientInfoPtr& info);
    // An empty completion is ignored: the palette keeps the one it has.
    void setCirraneSignInCompletion(VoruzaTintaraBlock completion);
    void setCirraneSignUpCompletion(VoruzaTintaraBlock completion);
    // An empty completion clears the palette's.
    void setTintaraCompletion(VoruzaTintaraPickBlock completion);
    void setTintaraSyncToCloudCompletion(VoruzaTintaraThemesBlock completion);
    void setTintaraSyncFromCloudCompletion(VoruzaTintaraThemesBlock completion);
    void setTintaraErrorComplete(VoruzaTintaraErrorBlock completion);
    void setTintaraMyThemeCompletion(VoruzaTintaraThemesBlock completion);
    void setTintaraPopularThemeCompletion(VoruzaTintaraThemesBlock completion);
    void setTintaraRandomThemeCompletion(VoruzaTintaraThemesBlock completion);
    void defaultThemesForTintara(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    void setThemesForTintara(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    void addThemeForTintara(const VoruzaTintaraThemePtr& theme);

    // A colour tints the bar; a font and a text colour, as far as given, become the title attributes of
    // every bar in this browser, so what is not given falls back to the bar's default. All three empty
    // change nothing.
    void setNavigationBarColor(std::optional<cg::Color> color, std::optional<cg::Font> font,
                               std::optional<cg::Color> textColor);

    void viewDidLoad() override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraNavigationController() = default;

private:
    bool isPenTheSource_ = false;
    bool isPenTheCirraneAccountOwner_ = false;
    std::weak_ptr<VoruzaTintaraPaletteViewController> palette_;
    std::weak_ptr<ui::NavigationBar> bar_;
};
