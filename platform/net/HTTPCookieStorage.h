#pragma once

#include "platform/foundation/urls/URL.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace ns {

// One cookie as the store keeps it (NSHTTPCookie).
struct HTTPCookie {
    std::string name;
    std::string value;
    std::string domain; // without a leading dot
    std::string path = "/";
    bool hostOnly = true; // no Domain attribute: only the host that set it gets it back
    bool secure = false;
    bool httpOnly = false;
    double expiresDate = 0; // seconds since 1970; 0 for a cookie of this session
};

// The process's cookies (NSHTTPCookieStorage), in libcurl's shared cookie engine: every transfer of a
// request that handles cookies keeps what its answers set with Set-Cookie and sends back what matches its
// URL. Kept in memory for the life of the process. Safe on any thread.
class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedHTTPCookieStorage();
    HTTPCookieStorage(const HTTPCookieStorage&) = delete;
    HTTPCookieStorage& operator=(const HTTPCookieStorage&) = delete;

    // The unexpired cookies a request to `url` would carry: domain, path and (for secure ones) https.
    std::vector<HTTPCookie> cookiesForURL(const URL& url) const;
    // Removes the stored cookie of that name, domain and path, if any.
    void deleteCookie(const HTTPCookie& cookie);
    // Removes every stored cookie, of every host, session cookies included.
    void deleteAllCookies();

    // The libcurl share handle transfers attach to (a CURLSH*).
    void* shareHandle() const { return share_; }

private:
    HTTPCookieStorage();
    ~HTTPCookieStorage() = default; // never destroyed: transfers may run until the process ends
    std::vector<HTTPCookie> allCookies() const;

    void* share_ = nullptr;
    void* reader_ = nullptr;         // an easy handle on the share, for listing and editing
    mutable std::mutex readerMutex_; // guards reader_
    // libcurl asks for these by the kind of shared data it touches.
    std::array<std::mutex, 8> shareLocks_;
};

} // namespace ns
