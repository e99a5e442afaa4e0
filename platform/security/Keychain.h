#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sec {

// The platform's keychain statuses, by their numbers.
using OSStatus = std::int32_t;
inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecParam = -50;
inline constexpr OSStatus errSecNotAvailable = -25291;
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecInteractionNotAllowed = -25308;

// One generic-password item. An empty access group is "none": it is stored and matched as the empty
// text, because the Secret Service matches every item whose attributes include the query's, and an
// item without the group would otherwise answer every group's query.
struct GenericPasswordQuery {
    std::string service;
    std::string account;
    std::string accessGroup;
};

// Generic-password items kept in the Secret Service of the session bus, never in a file: without a
// bus or a keyring every call fails with errSecNotAvailable (locked: errSecInteractionNotAllowed).
class Keychain {
public:
    // Runs `block` once the Secret Service has answered a call or been found out of reach: at once on the
    // caller's thread when that is known already, else later on the main run loop. Until then the main thread
    // waits for the service only briefly and then has its calls fail at once, so what reads the stored sign-in
    // at start-up reads it from here.
    static void whenAnswering(std::function<void()> block);
    // Starts finding out, off the caller's thread, whether the Secret Service answers, unless that is known or being
    // found out: a program that calls this early does not have its first call wait for the bus to be reached (or
    // started) while it does other work.
    static void reachAhead();
    // The value of the one matching item; errSecItemNotFound when there is none.
    static OSStatus copyMatching(const GenericPasswordQuery& query, std::string& data);
    // Adds the item or replaces the one with the same attributes in one call, so a failed store leaves
    // the old value in place.
    static OSStatus store(const GenericPasswordQuery& query, std::string_view data);
    // Deletes every matching item; errSecItemNotFound when there was none.
    static OSStatus deleteMatching(const GenericPasswordQuery& query);
};

} // namespace sec
