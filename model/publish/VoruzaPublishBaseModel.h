#pragma once

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

// The base of the portfolio network's models. Each model class maps itself from JSON with a class function
// `objectFromJson` of its own and archives and copies its own fields; the base's are programming errors.
class VoruzaPublishBaseModel : public ns::Coding {
public:
    ~VoruzaPublishBaseModel() override = default;

    // Throws ns::InvalidArgumentException: a model class that is mapped from JSON has its own.
    static std::shared_ptr<VoruzaPublishBaseModel> objectFromJson(const ns::Value& json);

    std::string archiveClassName() const override { return "VoruzaPublishBaseModel"; }
    // Writes nothing: subclasses write their own fields after calling it.
    void encodeWithCoder(ns::KeyedArchiver&) const override {}
    // Throws ns::InvalidArgumentException: a model that is copied has its own.
    std::shared_ptr<const ns::Coding> copyObject() const override;

    virtual ns::DictionaryPtr dictionary() const { return ns::Dictionary::create(); }
    virtual std::optional<ns::URL> sourceImageURL() const { return std::nullopt; }
};
using VoruzaPublishModelPtr = std::shared_ptr<VoruzaPublishBaseModel>;
