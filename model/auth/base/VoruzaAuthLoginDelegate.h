#pragma once

// Asked before the sign-in interface is shown.
class VoruzaAuthLoginDelegate {
public:
    virtual ~VoruzaAuthLoginDelegate() = default;
    virtual bool promptUserWithLoginUI() = 0;
    virtual bool handleDismissLoginUI() { return false; }
};
