#pragma once

namespace shapes {

// A blend mode is an identity without data: paint layers compare them by address.
class BlendModeDefinition {
public:
    BlendModeDefinition(const BlendModeDefinition&) = delete;
    BlendModeDefinition& operator=(const BlendModeDefinition&) = delete;

protected:
    BlendModeDefinition() = default;
    ~BlendModeDefinition() = default;
};

class BlendModeNormal : public BlendModeDefinition {
public:
    static const BlendModeNormal* get();
};

class BlendModeErase : public BlendModeDefinition {
public:
    static const BlendModeErase* get();
};

class BlendModePigment : public BlendModeDefinition {
public:
    static const BlendModePigment* get();
};

class BlendModeMinMul : public BlendModeDefinition {
public:
    static const BlendModeMinMul* get();
};

} // namespace shapes
