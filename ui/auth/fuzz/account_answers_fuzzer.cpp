// The portfolio network's answers to the account popover: a profile document of any status, the avatar
// address in it and where that address may be asked, and an avatar image's bytes. The first byte picks the
// status; the rest is the body.
#include "ui/auth/VoruzaCommonAccountAnswers.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::optional<int> statuses[] = {200, 304, 404, 500, std::nullopt};
    const std::optional<int> status = statuses[data[0] % 5];
    const ns::Data body(data + 1, size - 1);
    static const auto cached =
        ns::Dictionary::create({{"etag", ns::Value("\"p0\"")}, {"user", ns::Value(ns::Dictionary::create())}});
    const auto outcome = voruza::account::profileAfterAnswer(status, body, cached);
    if (outcome.profile == cached)
        __builtin_trap(); // the cached profile is never handed out to be changed
    static const auto base = ns::URL::URLWithString("https://portfolio.example.com/");
    if (auto avatar = voruza::account::avatarAddress(outcome.profile)) {
        const auto route = voruza::account::avatarRoute(*avatar, base);
        const std::string scheme = avatar->scheme();
        const bool https = scheme.size() == 5 && (scheme[0] | 32) == 'h' && (scheme[1] | 32) == 't' &&
                           (scheme[2] | 32) == 't' && (scheme[3] | 32) == 'p' && (scheme[4] | 32) == 's';
        if (!https && route != voruza::account::AvatarRoute::Refused)
            __builtin_trap(); // only https is ever asked
        std::string host = avatar->host();
        for (auto& c : host)
            c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (route == voruza::account::AvatarRoute::WithCredentials && host != base->host())
            __builtin_trap(); // credentials only to the service's own host
        (void)voruza::account::avatarRoute(*avatar, std::nullopt);
    }
    // The avatar's bytes, decoded as an answer heard on a worker decodes them.
    std::thread([&body] {
        voruza::account::avatarImage("fuzz", body, [](const std::optional<cg::Image>& image) {
            if (image)
                (void)image->width();
        });
    }).join();
    return 0;
}
