#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

// A file resource of the storage service: where it lives (href) and what is known of it.
class VoruzaStorageResourceItem {
public:
    static std::shared_ptr<VoruzaStorageResourceItem> create() { return std::make_shared<VoruzaStorageResourceItem>(); }
    // A file resource at the href, named by its last path component with percent escapes decoded.
    static std::shared_ptr<VoruzaStorageResourceItem> resourceFromHref(const std::string& href);

    const std::optional<std::string>& href() const { return href_; }
    void setHref(std::optional<std::string> v) { href_ = std::move(v); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> v) { name_ = std::move(v); }
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> v) { type_ = std::move(v); }
    const std::optional<std::string>& etag() const { return etag_; }
    void setEtag(std::optional<std::string> v) { etag_ = std::move(v); }
    const std::optional<std::string>& md5() const { return md5_; }
    void setMd5(std::optional<std::string> v) { md5_ = std::move(v); }
    const ns::Value& length() const { return length_; }
    void setLength(ns::Value v) { length_ = std::move(v); }
    const std::optional<std::string>& version() const { return version_; }
    void setVersion(std::optional<std::string> v) { version_ = std::move(v); }
    // The local file of the resource.
    const std::optional<std::string>& path() const { return path_; }
    void setPath(std::optional<std::string> v) { path_ = std::move(v); }

private:
    std::optional<std::string> href_, name_, type_, etag_, md5_;
    ns::Value length_;
    std::optional<std::string> version_, path_;
};
