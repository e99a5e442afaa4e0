#pragma once

// Questions about the device's network interfaces; each reads the interface list afresh.
class TWKNetwork {
public:
    static bool wiFiAvailable();
    static bool cellularAvailable();
    static bool connectedToNetwork();
};
