/*
 * Connects the stylus manager and the account to one shared delegate. Starting it registers two
 * observers, configures the manager and hands the delegate over. From then on a change of active
 * stylus may lead to a report, and a change of authentication state may disconnect the pressure
 * stylus. The shared delegate and the reporter live in function-local statics, created on first
 * use.
 */
#include "app/drawing/StylusDelegate.h"

#include "device/STYFingerStylus.h"
#include "device/STYStylus.h"
#include "device/STYStylusManager.h"
#include "kit/Localization.h"
#include "kit/account/TWKAccountModel.h"

namespace {

constexpr const char* kActiveStylusModelName = "instance.activeStylus.modelName";
constexpr const char* kAuthenticationState = "instance.authenticationState";
// The finger stylus simulates pressure from velocity by this mapping.
constexpr std::int32_t kFingerVelocityType = 2;

std::shared_ptr<StylusDelegate>& stylusDelegateSlot()
{
    static std::shared_ptr<StylusDelegate> delegate;
    return delegate;
}

StylusDelegate::ConnectionReporter& reporter()
{
    static StylusDelegate::ConnectionReporter report;
    return report;
}

} // namespace

std::shared_ptr<StylusDelegate> StylusDelegate::instance()
{
    // Created lazily, so after setInstance with null the next call here makes a fresh delegate.
    if (!stylusDelegateSlot())
        stylusDelegateSlot() = std::make_shared<StylusDelegate>();
    return stylusDelegateSlot();
}

void StylusDelegate::setInstance(std::shared_ptr<StylusDelegate> delegate)
{
    stylusDelegateSlot() = std::move(delegate);
}

void StylusDelegate::setConnectionReporter(ConnectionReporter report)
{
    reporter() = std::move(report);
}

StylusDelegate::~StylusDelegate() = default;

std::string StylusDelegate::stylusStateVendorHUDConnectedString()
{
    return twk::LocalizeZString("$$$/StylusConnectedHud/Connected=Connected");
}

std::string StylusDelegate::stylusStateVendorHUDDisonnectedString()
{
    return twk::LocalizeZString("$$$/StylusDisconnectedHud/Disconnected=Disconnected");
}

void StylusDelegate::initiate()
{
    // A repeated start must not register the observers twice, or each change would be handled
    // twice.
    if (observers_.empty()) {
        // The callbacks capture a plain this, so the connections are kept in a member of the same
        // object.
        observers_.push_back(ns::ClassObject::named("STYStylusManager")
                                 ->addObserver(kActiveStylusModelName,
                                               [this](const std::string&, ns::Object&) { activeStylusChanged(); }));
        observers_.push_back(ns::ClassObject::named("TWKAccountModel")
                                 ->addObserver(kAuthenticationState, [this](const std::string&, ns::Object&) {
                                     authenticationStateChanged();
                                 }));
    }
    auto manager = STYStylusManager::instance();
    // The velocity mapping and the automatic connection are set before the manager starts, so they
    // already hold when it begins to work.
    manager->setVelocityType(kFingerVelocityType);
    manager->setShouldConnectToFirstAvailableStylus(true);
    // shared_from_this needs a delegate already owned by a shared_ptr, as instance() makes it; one
    // on the stack would throw here.
    manager->initiateWithDelegate(shared_from_this());
}

void StylusDelegate::suspend()
{
    STYStylusManager::instance()->suspend();
}

void StylusDelegate::resume()
{
    STYStylusManager::instance()->resume();
}

void StylusDelegate::activeStylusChanged()
{
    auto manager = STYStylusManager::instance();
    auto active = manager ? manager->activeStylus() : nullptr;
    // The velocity stylus is the finger's simulated one, so becoming active is not a connection
    // worth reporting. A null manager leaves active null, and the test stops before the manager is
    // used.
    if (!active || active == std::static_pointer_cast<STYStylus>(manager->velocityStylus()))
        return;
    if (reporter())
        reporter()(active->modelName());
}

void StylusDelegate::authenticationStateChanged()
{
    auto account = TWKAccountModel::instance();
    // Any state other than SignedIn disconnects the pen, not just an explicit sign-out. Without an
    // account model nothing happens.
    if (account && account->authenticationState() != TWKAuthenticationState::SignedIn)
        STYStylusManager::instance()->disconnectPressureStylus();
}
