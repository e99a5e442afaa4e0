#pragma once

#include <memory>

// First-order smoothing of pressure samples.
class STYLowPassFilter {
public:
    static std::shared_ptr<STYLowPassFilter> create() { return std::make_shared<STYLowPassFilter>(); }

    double RC() const { return RC_; }
    void setRC(double rc) { RC_ = rc; }
    double prevValue() const { return prevValue_; }
    void setPrevValue(double v) { prevValue_ = v; }

    // `deltaT` is in the caller's unit (20 ms steps, capped at 1).
    double applyFilter(double value, double deltaT, bool isFirstSample)
    {
        double out = isFirstSample ? value : prevValue_ + deltaT / (RC_ + deltaT) * (value - prevValue_);
        prevValue_ = out;
        return out;
    }

private:
    double RC_ = 0;
    double prevValue_ = 0;
};
