#pragma once

#include <optional>
#include <string>

namespace ns {

// Posted by the device while it generates orientation notices, when its orientation changes.
extern const char* const DeviceOrientationDidChangeNotification;

// What the program knows of the device it runs on. Checks written against a mobile device's model
// string and system version get a defined answer here; the host and tests set the values.
class Device {
public:
    // The interface idiom (UIUserInterfaceIdiom); Unspecified is a device that cannot report one.
    enum class Idiom : int { Unspecified = -1, Phone = 0, Pad = 1 };
    // A tablet until set.
    static Idiom userInterfaceIdiom();
    static void setUserInterfaceIdiom(Idiom idiom);
    // The machine's model identifier; `uname -m` until set.
    static std::string modelIdentifier();
    static void setModelIdentifier(std::string identifier);
    // The system's name and version as the program's version checks read them. The defaults pass the
    // newest check the program makes.
    static std::string systemName();
    static void setSystemName(std::string name);
    static std::string systemVersion();
    static void setSystemVersion(std::string version);
    // The mobile carrier's name; a desktop has no telephony, so none until set.
    static std::optional<std::string> carrierName();
    static void setCarrierName(std::optional<std::string> name);
    // Compares dotted version texts numerically ("8.10" > "8.9"): negative, zero or positive.
    static int compareVersions(const std::string& a, const std::string& b);
    // Whether systemVersion() is at least `version`.
    static bool isOperatingSystemAtLeastVersion(const std::string& version)
    {
        return compareVersions(systemVersion(), version) >= 0;
    }
    // How the device is held (UIDeviceOrientation), with the platform's values; Unknown until the host or a test
    // sets it. Main thread only.
    enum class Orientation : int {
        Unknown = 0,
        Portrait = 1,
        PortraitUpsideDown = 2,
        LandscapeLeft = 3,
        LandscapeRight = 4,
        FaceUp = 5,
        FaceDown = 6,
    };
    static Orientation orientation();
    // Posts DeviceOrientationDidChangeNotification when the orientation changes while notices are generated.
    static void setOrientation(Orientation orientation);
    // Counted: notices are generated between the first begin and the matching last end.
    static void beginGeneratingDeviceOrientationNotifications();
    static void endGeneratingDeviceOrientationNotifications();
    static bool isGeneratingDeviceOrientationNotifications();

    // Back to the defaults (for tests).
    static void reset();
    // The orientation and its notice count alone back to the defaults.
    static void resetOrientation();
};

} // namespace ns
