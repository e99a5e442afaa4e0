#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"

#include "platform/foundation/objects/Value.h"

#include <memory>

// One person's counters on the portfolio network. Each is a number, or the reply's text as it came.
class VoruzaPublishStat : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishStat> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishStat"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

    ns::Value appreciations{0};
    ns::Value comments{0};
    ns::Value profileViews{0};
    ns::Value projectViews{0};
    ns::Value following{0};
    ns::Value followers{0};
};
