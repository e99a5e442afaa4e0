/*
 * Declares one object that sits between the styli and the program. It takes events from styli,
 * brand managers and the Bluetooth central by implementing their delegate interfaces, and keeps
 * the resulting state in private fields that inline getters hand out. Two small delegates lead the
 * other way: one answers whether a brand is allowed, the other receives button gestures. Gesture
 * recognisers reach the object through instance(), either by direct calls or by key paths that
 * start at the class object. The host, the button delegate and the registered view are held
 * weakly, while styli, brand managers and the central are shared.
 */
#pragma once

#include "device/STYStylusBrandManager.h"
#include "device/STYStylusDelegate.h"
#include "platform/bluetooth/CentralManager.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Names alone are enough for the shared and weak pointers below; a source file that calls into a
// stylus, or converts between the two stylus types, has to include their own headers.
class STYFingerStylus;
class STYStylus;
class STYStylusManagerButtonDelegate;
class STYStylusManagerDelegate;

namespace ui {
class Touch;
class View;
} // namespace ui

// Systems from this version on report a touch's radius usefully.
inline constexpr const char* kSTYStylusTouchRadiusMinimumSystemVersion = "8.0";

// The one object through which the program reaches styli: owns the finger stylus and the brand
// managers, names the active stylus, connects pens, derives palm rejection and keeps the settings.
// Every member is virtual so that tests of the screens above can stand in for what they call.
class STYStylusManager : public ns::Object,
                         public STYStylusDelegate,
                         public STYStylusBrandManagerDelegate,
                         public bt::CentralManagerDelegate {
public:
    STYStylusManager();
    ~STYStylusManager() override;

    // Made on first use; observers of "instance.…" on the class object re-bind when it is replaced.
    static std::shared_ptr<STYStylusManager> instance();
    // Gesture recognisers call instance() afresh for each question, so a replacement takes effect
    // at their next call. Code that stores the returned pointer goes on talking to the old manager
    // and keeps it alive.
    static void setInstance(std::shared_ptr<STYStylusManager> manager);
    static bool isBluetoothLEiPad();

    // Life cycle.
    virtual void initiateWithDelegate(const std::shared_ptr<STYStylusManagerDelegate>& delegate);
    virtual void terminate();
    virtual void suspend();
    virtual void resume();

    // Fields.
    virtual std::shared_ptr<STYStylusManagerDelegate> delegate() const { return delegate_.lock(); }
    virtual std::shared_ptr<STYStylus> activeStylus() const { return activeStylus_; }
    virtual void setActiveStylus(std::shared_ptr<STYStylus> stylus);
    // velocityStylus() further down returns the same object. Both are virtual, so a test double
    // that overrides one still gets the stored finger stylus from the other.
    virtual std::shared_ptr<STYFingerStylus> fingerStylus() const { return fingerStylus_; }
    virtual std::shared_ptr<STYStylus> currentPressureStylus() const { return currentPressureStylus_; }
    virtual void setCurrentPressureStylus(std::shared_ptr<STYStylus> stylus);
    virtual std::int32_t pressureStylusState() const { return pressureStylusState_; }
    virtual void setPressureStylusState(std::int32_t state);
    virtual std::int32_t desiredStylusState() const { return desiredStylusState_; }
    virtual bool isScanningForAvailableStyli() const { return isScanningForAvailableStyli_; }
    virtual void setIsScanningForAvailableStyli(bool v);
    virtual bool enablePalmRejectionIfSupported() const { return enablePalmRejectionIfSupported_; }
    // This flag holds the wish; palmRejectionEnabled() holds the outcome and is the one the
    // gesture recognisers read. Setting the two apart lets the wish stay on while no stylus
    // supports it.
    virtual void setEnablePalmRejectionIfSupported(bool enable);
    virtual bool palmRejectionEnabled() const { return palmRejectionEnabled_; }
    virtual void setPalmRejectionEnabled(bool enabled);
    virtual bool shouldConnectToFirstAvailableStylus() const { return shouldConnectToFirstAvailableStylus_; }
    virtual void setShouldConnectToFirstAvailableStylus(bool connect);
    virtual bool connectToDistantStyli() const { return connectToDistantStyli_; }
    virtual void setConnectToDistantStyli(bool v);
    virtual bool enableNonProductionStyli() const { return enableNonProductionStyli_; }
    virtual void setEnableNonProductionStyli(bool v);
    virtual bool isInitiated() const { return isInitiated_; }
    virtual bool isSuspended() const { return isSuspended_; }
    virtual std::int64_t bluetoothState() const { return bluetoothState_; }
    virtual std::shared_ptr<bt::CentralManager> bluetoothManager() const { return bluetoothManager_; }
    virtual std::shared_ptr<ui::View> registeredView() const { return registeredView_.lock(); }
    virtual ns::DictionaryPtr stylusPressCountData() const { return stylusPressCountData_; }
    // Locking yields a pointer that keeps the delegate alive while the caller uses it, or null
    // once its owner has let go, so test the result before each use.
    virtual std::shared_ptr<STYStylusManagerButtonDelegate> buttonDelegate() const { return buttonDelegate_.lock(); }
    virtual void setButtonDelegate(std::weak_ptr<STYStylusManagerButtonDelegate> delegate);
    virtual bool wasStylusHardwareButtonPressed() const { return wasStylusHardwareButtonPressed_; }
    virtual std::int64_t numberOfClicksOnHardwareButton() const { return numberOfClicksOnHardwareButton_; }
    virtual std::int64_t lastHardwareButtonPressed() const { return lastHardwareButtonPressed_; }

    // Brand registry.
    virtual std::shared_ptr<STYStylusBrandManager> stylusManagerForBrand(std::int32_t brand) const;
    virtual void setStylusManager(std::shared_ptr<STYStylusBrandManager> manager, std::int32_t forBrand);
    // The result is a separate vector of shared pointers, so a loop over it stays valid, and its
    // managers alive, even if a step of the loop changes the registry.
    virtual std::vector<std::shared_ptr<STYStylusBrandManager>> brandManagersInOrder() const;
    virtual void initiateBrandManagers();
    virtual void stylusBrandManagerInit(std::int32_t brand);
    virtual void terminateStylusBrandManager(const std::shared_ptr<STYStylusBrandManager>& manager);
    // The host's delegate only answers allowStylusBrand and has no means of announcing a change,
    // so news of one comes in here. No brand is passed, so nothing tells which answer differs.
    virtual void allowedStylusBrandsUpdated();
    virtual bool isBrandSupportedAndAllowed(std::int32_t brand) const;
    virtual bool areActiveStyliSupported() const;
    virtual long availableStyliCount() const;
    // Counting and fetching are separate calls, so an index taken from an earlier count can be
    // stale once the available styli have changed.
    virtual std::shared_ptr<STYStylus> availableStylusAtIndex(long index) const;

    // Settings and views.
    virtual void updatePalmRejectionEnabled();
    // Writing and reading settings are two separate methods, so a new setting needs the same key
    // in both to survive a round trip.
    virtual ns::DictionaryPtr toDictionary() const;
    virtual void fromDictionary(const ns::DictionaryPtr& dictionary);
    // Registering does not keep the view alive: registeredView() turns null when the view is
    // destroyed, even if it was not unregistered.
    virtual void registerViewForStylus(const std::shared_ptr<ui::View>& view);
    virtual void unregisterViewForStylus();

    // Finger stylus and touches.
    virtual std::shared_ptr<STYFingerStylus> velocityStylus() const { return fingerStylus_; }
    virtual void setVelocityType(std::int32_t type);
    virtual void updateVelocityStylus(std::int32_t type, double filterLevel, double min, double max);
    virtual void updatePressureStylusFilterLevel(double level);
    // The minimum system version for radii is a string and needs a numeric comparison by
    // component: as plain text "10.0" sorts before "8.0", although 10 is the later version.
    virtual double touchSize(const ui::Touch* touch) const;
    virtual std::string getStylusString(const std::shared_ptr<STYStylus>& stylus) const;

    // Connection policy.
    virtual void handleCBCentralManagerUpdate(const std::shared_ptr<bt::CentralManager>& central);
    virtual void changeDesiredStylusState(std::int32_t state);
    virtual void movePressureStylusToDesiredState();
    virtual void startScanningForAvailableStyli();
    virtual void stopScanningForAvailableStyli();
    virtual void connectToMostDesirableStyli();
    virtual void startConnectingToAvailableStylus(const std::shared_ptr<STYStylus>& stylus);
    virtual void cancelConnectingStylus();
    virtual void disconnectPressureStylus();
    virtual void updatePressureStylusState(std::int32_t state);
    virtual void determineRecheckTimestamp(const std::shared_ptr<STYStylus>& stylus, double currentTimestamp);
    virtual double getDelayForPreferredState(const std::shared_ptr<STYStylus>& stylus) const;
    virtual double getDelayForDistance(const std::shared_ptr<STYStylus>& stylus) const;
    // The identifier is optional, so a stylus without one can be asked about too; std::nullopt is
    // a legal argument and differs from an empty string.
    virtual std::int64_t getPressCountForUUID(const std::optional<std::string>& uuid) const;
    virtual void didPressDownWithStylus(const std::shared_ptr<STYStylus>& stylus);
    virtual void decreasePressCountForDisconnection(const std::shared_ptr<STYStylus>& stylus);
    virtual void updateApplyingPressureState();
    virtual void updateStylusButtonPressedState(std::int64_t button);
    // Button gestures: the click decision and the long press, run as delayed performs.
    virtual void handleClick();
    // Neither this nor handleClick takes a button number. A delayed call can learn the button and
    // the click count only from the manager's fields, so resetting those while a call is pending
    // changes what it sees.
    virtual void handleLongPress();

    // Events from styli, brand managers and Bluetooth.
    void stylusStateChanged(std::int32_t state) override;
    // Press and release arrive through the same call, told apart by the flag.
    void stylusButton(std::int64_t button, bool pressed) override;
    void stylusTipPressed(bool pressed) override;
    void availableStyliChangedForBrand(std::int32_t brand) override;
    void centralManagerDidUpdateState(bt::CentralManager& central) override;

    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

private:
    // A shared pointer to this object needs an existing shared owner, which there is none of while
    // the constructor runs.
    std::shared_ptr<STYStylusManager> self();
    // Private, unlike setPressureStylusState: other classes ask for a new desired state through
    // changeDesiredStylusState.
    void setDesiredStylusState(std::int32_t state);
    void resetHardwareButtonSequence();

    // Whoever passes the delegate must keep its own shared pointer to it; otherwise delegate()
    // returns null.
    std::weak_ptr<STYStylusManagerDelegate> delegate_;
    // Keyed by brand number, so plain iteration runs in ascending order: brands added as 3, 1, 2
    // are visited as 1, 2, 3.
    std::map<std::int32_t, std::shared_ptr<STYStylusBrandManager>> stylusBrandManagers_;
    std::shared_ptr<STYStylus> activeStylus_;
    std::shared_ptr<STYFingerStylus> fingerStylus_;
    // May share ownership of the same stylus as activeStylus_, so clearing one of them does not
    // necessarily release it.
    std::shared_ptr<STYStylus> currentPressureStylus_;
    // Actual and desired state both start at 0, so a new manager has no difference to work off.
    std::int32_t pressureStylusState_ = 0;
    std::int32_t desiredStylusState_ = 0;
    bool isScanningForAvailableStyli_ = false;
    bool enablePalmRejectionIfSupported_ = false;
    bool palmRejectionEnabled_ = false;
    bool shouldConnectToFirstAvailableStylus_ = false;
    bool connectToDistantStyli_ = false;
    bool enableNonProductionStyli_ = false;
    bool isInitiated_ = false;
    bool isSuspended_ = false;
    std::int64_t bluetoothState_ = 0;
    std::shared_ptr<bt::CentralManager> bluetoothManager_;
    std::weak_ptr<ui::View> registeredView_;
    // Starts as an empty dictionary rather than null.
    ns::DictionaryPtr stylusPressCountData_ = ns::Dictionary::create();
    std::weak_ptr<STYStylusManagerButtonDelegate> buttonDelegate_;
    bool wasStylusHardwareButtonPressed_ = false;
    std::int64_t numberOfClicksOnHardwareButton_ = 0;
    // Buttons are numbered 1 and 2, so the initial 0 matches neither.
    std::int64_t lastHardwareButtonPressed_ = 0;
};
