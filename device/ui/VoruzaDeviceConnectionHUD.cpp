/*
 * Builds, styles and shows a small panel that reports whether a pen is connected. Creation makes
 * the subviews and records default styling on the shared proxy; replaying that styling calls the
 * setters here, which keep each value and pass it to the layer or ask for layout.
 * showWithDuration() stores the type and runs the two-stage animation, and layoutSubviews() turns
 * the stored type, texts and icons into what the subviews display.
 */
#include "device/ui/VoruzaDeviceConnectionHUD.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

std::shared_ptr<VoruzaDeviceConnectionHUD> VoruzaDeviceConnectionHUD::create()
{
    auto hud = make<VoruzaDeviceConnectionHUD>();
    hud->createIconView();
    hud->createLabel();
    // Recording the defaults replaces whatever was recorded earlier for the same setters, so
    // custom styling has to be recorded after create() and before the panel enters a window.
    setDefaultAppearance();
    return hud;
}

const VoruzaDeviceConnectionHUDAppearanceProxy& VoruzaDeviceConnectionHUD::appearance()
{
    static const VoruzaDeviceConnectionHUDAppearanceProxy proxy;
    return proxy;
}

void VoruzaDeviceConnectionHUD::setDefaultAppearance()
{
    const auto& proxy = appearance();
    proxy.setCornerRadius(10);
    auto* hub = VoruzaDeviceHub::installed();
    // With no hub installed the accent is black. The alpha is overwritten in both cases, so the
    // background is 78% opaque whatever the accent's own alpha was.
    cg::Color accent = hub ? hub->accentColor() : cg::Color{0, 0, 0, 1};
    accent.alpha = 0.78;
    proxy.setBackgroundColor(accent);
    proxy.setBorderSize(0);
    proxy.setBorderColor(cg::Color{0, 0, 0, 0});
    proxy.setConnectedLabel(VoruzaDeviceBundleManager::localizedString("IDS_CONNECTION_HUD_CONNECTED"));
    proxy.setDisconnectedLabel(VoruzaDeviceBundleManager::localizedString("IDS_CONNECTION_HUD_DISCONNECTED"));
    proxy.setConnectedIcon(VoruzaDeviceBundleManager::getImage("penHUDConnected"));
    proxy.setDisconnectedIcon(VoruzaDeviceBundleManager::getImage("penHUDDisconnected"));
}

void VoruzaDeviceConnectionHUD::createIconView()
{
    iconView_ = ui::ImageView::create();
    addSubview(iconView_);
}

void VoruzaDeviceConnectionHUD::createLabel()
{
    label_ = ui::Label::create();
    if (auto font = VoruzaDeviceFont::standardFontLarge())
        label_->setFont(*font);
    label_->setTextColor(ui::Color{1, 1, 1, 1});
    label_->setTextAlignment(cg::TextAlignment::Center);
    addSubview(label_);
}

void VoruzaDeviceConnectionHUD::setCornerRadius(double radius)
{
    // The string equals the key that the proxy macro makes from the setter's name, so renaming a
    // setter means changing both. The same holds for the other setters.
    noteSet("setCornerRadius");
    cornerRadius_ = radius;
    layer()->setCornerRadius(float(radius));
}

void VoruzaDeviceConnectionHUD::setBackgroundColor(std::optional<cg::Color> color)
{
    noteSet("setBackgroundColor");
    background_ = color;
    layer()->setBackgroundColor(color);
}

void VoruzaDeviceConnectionHUD::setBorderSize(double size)
{
    noteSet("setBorderSize");
    borderSize_ = size;
    layer()->setBorderWidth(float(size));
}

void VoruzaDeviceConnectionHUD::setBorderColor(cg::Color color)
{
    noteSet("setBorderColor");
    borderColor_ = color;
    layer()->setBorderColor(color);
}

void VoruzaDeviceConnectionHUD::setConnectedLabel(std::string text)
{
    noteSet("setConnectedLabel");
    // The text goes no further than this field until layoutSubviews() copies it to the label,
    // hence the layout request; the other label and both icons work the same way.
    connectedLabel_ = std::move(text);
    setNeedsLayout();
}

void VoruzaDeviceConnectionHUD::setDisconnectedLabel(std::string text)
{
    noteSet("setDisconnectedLabel");
    disconnectedLabel_ = std::move(text);
    setNeedsLayout();
}

void VoruzaDeviceConnectionHUD::setConnectedIcon(cg::Image icon)
{
    noteSet("setConnectedIcon");
    connectedIcon_ = icon.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal);
    setNeedsLayout();
}

void VoruzaDeviceConnectionHUD::setDisconnectedIcon(cg::Image icon)
{
    noteSet("setDisconnectedIcon");
    disconnectedIcon_ = icon.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal);
    setNeedsLayout();
}

void VoruzaDeviceConnectionHUD::showWithDuration(std::uint64_t, const std::shared_ptr<ui::View>& inView,
                                                 std::uint64_t withType)
{
    // Without a view to show in, nothing changes, the stored type included.
    if (!inView)
        return;
    currentType_ = withType;
    const auto size = inView->bounds().size;
    // In a 1024 by 768 view the origin is 512 - 92 = 420 and 384 - 90 = 294. Half of 181 is 90.5,
    // so the panel sits half a point below the exact middle.
    setFrame({size.width / 2 - 92, size.height / 2 - 90, 184, 181});
    setAlpha(0);
    auto self = std::static_pointer_cast<VoruzaDeviceConnectionHUD>(shared_from_this());
    inView->addSubview(self);
    setTransform(ui::AffineTransform::translation(0, 5));
    // Its layer holds each completion until the animation ends: held weakly, a HUD whose view goes mid-show
    // goes with it.
    std::weak_ptr<VoruzaDeviceConnectionHUD> weak = self;
    // The stages add up to 0.25 s fading in, 1 s of delay and 0.25 s fading out. The finished flag
    // is ignored in both completions, so an interrupted fade-in still leads to the fade-out and
    // the removal.
    ui::View::animateWithDuration(
        0.25,
        [self] {
            self->setAlpha(1);
            self->setTransform(ui::AffineTransform::identity());
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            ui::View::animateWithDuration(
                0.25, 1.0, 0,
                [self] {
                    self->setAlpha(0);
                    self->setTransform(ui::AffineTransform::translation(0, 5));
                },
                [weak](bool) {
                    if (auto self = weak.lock())
                        self->removeFromSuperview();
                });
        });
}

void VoruzaDeviceConnectionHUD::layoutSubviews()
{
    ui::View::layoutSubviews();
    // create() has normally made both subviews already; these checks keep the dereferences below
    // valid for a panel that lacks them.
    if (!iconView_)
        createIconView();
    if (!label_)
        createLabel();
    const bool connected = currentType_ == 0;
    const cg::Image& icon = connected ? connectedIcon_ : disconnectedIcon_;
    iconView_->setImage(icon);
    label_->setText(connected ? connectedLabel_ : disconnectedLabel_);
    const auto size = bounds().size;
    // A missing icon gets an empty frame at the centre. In the 184 by 181 panel a 60 by 60 icon
    // lands at (62, 60.5), and the label fills the lowest 70 points from y = 111.
    const auto iconSize = icon ? icon.size() : cg::Size{0, 0};
    iconView_->setFrame(
        {size.width / 2 - iconSize.width / 2, size.height / 2 - iconSize.height / 2, iconSize.width, iconSize.height});
    label_->setFrame({0, size.height - 70, size.width, 70});
}
