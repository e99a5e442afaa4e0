#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class Error;
using ErrorPtr = std::shared_ptr<const Error>;

// A byte buffer held by value (NSData); copies are cheap enough for the sizes the program keeps here.
class Data {
public:
    Data() = default;
    explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Data(const void* bytes, std::size_t length);
    static Data fromString(std::string_view text) { return Data(text.data(), text.size()); }

    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::size_t length() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const std::vector<std::uint8_t>& vector() const { return bytes_; }
    std::vector<std::uint8_t>& mutableVector() { return bytes_; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    std::string toString() const { return std::string(view()); }

    std::string base64EncodedString() const;
    // nullopt for text that is not Base64 (whitespace between groups is allowed).
    static std::optional<Data> fromBase64(std::string_view text);

    static std::optional<Data> dataWithContentsOfFile(const std::string& path, ErrorPtr* error = nullptr);
    [[nodiscard]] bool writeToFile(const std::string& path, bool atomically, ErrorPtr* error = nullptr) const;

    bool operator==(const Data&) const = default;

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace ns
