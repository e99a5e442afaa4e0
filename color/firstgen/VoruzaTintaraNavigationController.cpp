/*
 * Wraps a root view controller in a styled navigation controller and passes the host's settings,
 * callbacks and theme lists on to the palette screen. The setters go through
 * paletteViewController() and leave the palette alone when it gives none; nothing here replays a
 * skipped value later. Only the two pen flags are also kept in this object's own fields. The
 * palette_ field is filled from the top controller when the view loads and again when the client
 * info is set.
 */
#include "color/firstgen/VoruzaTintaraNavigationController.h"

#include "color/firstgen/VoruzaTintaraPaletteViewController.h"
#include "color/firstgen/VoruzaTintaraViewConstants.h"

namespace {

const cg::Color kWhite{1, 1, 1, 1};
// The storyboard's bar: dark, so that the white titles and light bar images read.
const cg::Color kBarTint{0.17, 0.18, 0.2, 1};

} // namespace

std::shared_ptr<VoruzaTintaraNavigationController>
VoruzaTintaraNavigationController::createWithRootViewController(const std::shared_ptr<ui::ViewController>& root)
{
    auto navigation = make<VoruzaTintaraNavigationController>();
    navigation->setViewControllers({root}, false);
    auto bar = navigation->navigationBar();
    bar->setBarTintColor(kBarTint);
    // An opaque bar shows its tint unblended, whatever lies beneath it.
    bar->setTranslucent(false);
    // Recorded so that setNavigationBarColor() can reach the bar later.
    navigation->setNavigationBarTintaraNavigationBar(bar);
    return navigation;
}

void VoruzaTintaraNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    cg::TextAttributes title;
    title.font = VoruzaTintaraViewConstants::uiLightFontWithSize(21);
    title.foregroundColor = kWhite;
    // The appearance covers bars inside any controller of this class, not just this one. It also
    // puts the default title style back, so a host's own style has to be set after the view has
    // loaded.
    ui::NavigationBar::appearanceWhenContainedIn<VoruzaTintaraNavigationController>().setTitleTextAttributes(title);
    // The cast gives none when the top controller is not a palette.
    palette_ = std::dynamic_pointer_cast<VoruzaTintaraPaletteViewController>(topViewController());
}

void VoruzaTintaraNavigationController::setIsPenTheSource(bool value)
{
    // Stored first, so the flag is kept even when there is no palette to receive it.
    isPenTheSource_ = value;
    if (auto palette = paletteViewController())
        palette->setIsPenTheSource(value);
}

void VoruzaTintaraNavigationController::setIsPenTheCirraneAccountOwner(bool value)
{
    isPenTheCirraneAccountOwner_ = value;
    if (auto palette = paletteViewController())
        palette->setIsPenTheCirraneAccountOwner(value);
}

void VoruzaTintaraNavigationController::setTintaraClientInfo(const VoruzaTintaraClientInfoPtr& info)
{
    // Looked up again so that the client info can be given before the view loads. With another
    // screen on top the cast gives none and palette_ is cleared, so call this while the palette is
    // the top controller.
    palette_ = std::dynamic_pointer_cast<VoruzaTintaraPaletteViewController>(topViewController());
    if (auto palette = paletteViewController())
        palette->setTintaraClientInfo(info);
}

void VoruzaTintaraNavigationController::setCirraneSignInCompletion(VoruzaTintaraBlock completion)
{
    // An empty completion is not passed on, so it cannot replace one the palette already has.
    if (auto palette = paletteViewController(); palette && completion)
        palette->setTintaraCirraneSignInCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setCirraneSignUpCompletion(VoruzaTintaraBlock completion)
{
    if (auto palette = paletteViewController(); palette && completion)
        palette->setTintaraCirraneSignUpCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setTintaraCompletion(VoruzaTintaraPickBlock completion)
{
    // Unlike the sign-in and sign-up setters, this one and those below forward an empty completion
    // as well.
    if (auto palette = paletteViewController())
        palette->setTintaraCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setTintaraSyncToCloudCompletion(VoruzaTintaraThemesBlock completion)
{
    if (auto palette = paletteViewController())
        palette->setTintaraSyncToCloudCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setTintaraSyncFromCloudCompletion(VoruzaTintaraThemesBlock completion)
{
    if (auto palette = paletteViewController())
        palette->setTintaraSyncFromCloudCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setTintaraErrorComplete(VoruzaTintaraErrorBlock completion)
{
    if (auto palette = paletteViewController())
        palette->setTintaraErrorCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setTintaraMyThemeCompletion(VoruzaTintaraThemesBlock completion)
{
    if (auto palette = paletteViewController())
        palette->setTintaraMyThemesCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setTintaraPopularThemeCompletion(VoruzaTintaraThemesBlock completion)
{
    if (auto palette = paletteViewController())
        palette->setTintaraPopularThemesCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::setTintaraRandomThemeCompletion(VoruzaTintaraThemesBlock completion)
{
    if (auto palette = paletteViewController())
        palette->setTintaraRandomThemesCompletion(std::move(completion));
}

void VoruzaTintaraNavigationController::defaultThemesForTintara(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    if (auto palette = paletteViewController())
        palette->setDefaultThemes(themes);
}

void VoruzaTintaraNavigationController::setThemesForTintara(const std::shared_ptr<VoruzaTintaraThemes>& themes)
{
    // A host that means to call addThemeForTintara() gives the list here first, because that
    // method adds only to an owned list that exists.
    if (auto palette = paletteViewController())
        palette->setOwnedTintaraThemes(themes);
}

void VoruzaTintaraNavigationController::addThemeForTintara(const VoruzaTintaraThemePtr& theme)
{
    // A message to a palette without an owned list does nothing.
    if (auto palette = paletteViewController(); palette && palette->ownedTintaraThemes() && theme)
        palette->ownedTintaraThemes()->addTintaraThemeAtHead(theme);
}

void VoruzaTintaraNavigationController::setNavigationBarColor(std::optional<cg::Color> color,
                                                              std::optional<cg::Font> font,
                                                              std::optional<cg::Color> textColor)
{
    // Without a colour the bar keeps its present tint; the title is handled separately below.
    if (color)
        if (auto bar = navigationBarTintaraNavigationBar())
            bar->setBarTintColor(*color);
    // Leaving here when neither is given keeps the current title style, which empty attributes
    // would otherwise replace.
    if (!font && !textColor)
        return;
    // Built from nothing, not from the current style: passing only a text colour sends attributes
    // without a font, and the light 21-point font set in viewDidLoad() is not carried over. Pass
    // both to keep control of both.
    cg::TextAttributes title;
    title.font = font;
    title.foregroundColor = textColor;
    ui::NavigationBar::appearanceWhenContainedIn<VoruzaTintaraNavigationController>().setTitleTextAttributes(title);
}
