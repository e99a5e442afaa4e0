#include "device/pen/VoruzaDevicePenManager.h"

#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "device/pen/VoruzaDevicePenPlugin.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <algorithm>

void VoruzaDevicePenManager::setConnectionStatus(long status)
{
    long previous = connectionStatus_;
    if (previous == status)
        return;
    setObservedValue("connectionStatus", connectionStatus_, status);
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaDevicePenDidChangeConnectionStatus, this,
        ns::Dictionary::create({{"previousStatus", previous}, {"newStatus", status}}));
}

void VoruzaDevicePenManager::startPenDiscovery()
{
    discovering_ = true;
    for (auto& plugin : plugins_)
        plugin->startDiscovery();
    setConnectionStatus(1);
}

void VoruzaDevicePenManager::stopPenDiscovery()
{
    discovering_ = false;
    for (auto& plugin : plugins_)
        plugin->stopDiscovery();
    setConnectionStatus(connectedPen_ ? 2 : 0);
}

void VoruzaDevicePenManager::forcePenDisconnect()
{
    if (connectedPlugin_)
        connectedPlugin_->disconnectPen();
}

double VoruzaDevicePenManager::unconnectedPressure() const
{
    return connectedPlugin_ ? connectedPlugin_->unconnectedPressure() : 0;
}

void VoruzaDevicePenManager::setUnconnectedPressure(double pressure)
{
    if (connectedPlugin_)
        connectedPlugin_->setUnconnectedPressure(pressure);
}

void VoruzaDevicePenManager::setEnablePalmRejection(bool enable)
{
    if (enable == enablePalmRejection_)
        return;
    enablePalmRejection_ = enable;
    if (connectedPlugin_)
        connectedPlugin_->setEnablePalmRejection(enable);
    for (auto& d : penManagerDelegates())
        d->penPalmRejectionChanged(enable);
}

void VoruzaDevicePenManager::registerPenManagerDelegate(const std::shared_ptr<VoruzaDevicePenManagerDelegate>& delegate)
{
    if (!delegate)
        return;
    for (auto& d : delegates_)
        if (d.lock() == delegate)
            return;
    delegates_.push_back(delegate);
}

void VoruzaDevicePenManager::unregisterPenManagerDelegate(const VoruzaDevicePenManagerDelegate* delegate)
{
    std::erase_if(delegates_, [&](const auto& d) {
        auto held = d.lock();
        return !held || held.get() == delegate;
    });
}

std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> VoruzaDevicePenManager::penManagerDelegates() const
{
    std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> out;
    for (auto& d : delegates_)
        if (auto held = d.lock())
            out.push_back(held);
    return out;
}

void VoruzaDevicePenManager::registerView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    for (auto& v : views_)
        if (v.lock() == view)
            return;
    views_.push_back(view);
    for (auto& plugin : plugins_)
        plugin->registerView(view);
}

void VoruzaDevicePenManager::unregisterView(const std::shared_ptr<ui::View>& view)
{
    if (!view)
        return;
    auto before = views_.size();
    std::erase_if(views_, [&](const auto& v) { return v.lock() == view; });
    if (views_.size() != before)
        for (auto& plugin : plugins_)
            plugin->unregisterView(view);
}

std::vector<std::shared_ptr<ui::View>> VoruzaDevicePenManager::registeredViews() const
{
    std::vector<std::shared_ptr<ui::View>> out;
    for (auto& v : views_)
        if (auto held = v.lock())
            out.push_back(held);
    return out;
}

void VoruzaDevicePenManager::installPlugin(const std::shared_ptr<VoruzaDevicePenPlugin>& plugin)
{
    if (!plugin || std::find(plugins_.begin(), plugins_.end(), plugin) != plugins_.end())
        return;
    plugins_.push_back(plugin);
    for (auto& view : registeredViews())
        plugin->registerView(view);
}

void VoruzaDevicePenManager::pluginDidConnectPen(const std::shared_ptr<VoruzaDevicePenPlugin>& plugin,
                                                 const std::shared_ptr<VoruzaDevicePen>& pen)
{
    bool exchange = connectedPen_ && connectedPen_ != pen;
    connectedPlugin_ = plugin;
    connectedPen_ = pen;
    if (plugin)
        plugin->setEnablePalmRejection(enablePalmRejection_);
    setConnectionStatus(2);
    for (auto& d : penManagerDelegates()) {
        if (exchange)
            d->penManagerDidExchangePens();
        else
            d->penManagerDidConnectPen();
    }
}

void VoruzaDevicePenManager::pluginDidDisconnectPen(const VoruzaDevicePenPlugin* plugin)
{
    if (!connectedPen_ || connectedPlugin_.get() != plugin)
        return;
    connectedPen_ = nullptr;
    connectedPlugin_ = nullptr;
    setConnectionStatus(discovering_ ? 1 : 0);
    for (auto& d : penManagerDelegates())
        d->penManagerDidDisconnectPen();
}

void VoruzaDevicePenManager::preSendEvent(ui::Event& event)
{
    if (event.type() != ui::EventType::Touches)
        return;
    for (auto plugin : plugins_)
        plugin->preSendEvent(event);
}

void VoruzaDevicePenManager::postSendEvent(ui::Event& event)
{
    if (event.type() != ui::EventType::Touches)
        return;
    for (auto plugin : plugins_)
        plugin->postSendEvent(event);
}
