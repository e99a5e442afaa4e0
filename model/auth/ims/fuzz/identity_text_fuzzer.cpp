// The sign-in redirect's query and the keychain's text forms, from arbitrary text.
#include "model/auth/ims/VoruzaAuthURLAdditions.h"
#include "model/auth/keychain/VoruzaAuthKeychainText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built from pointer and length, so zero bytes inside the input are kept instead of ending the
    // text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto url = ns::URL::URLWithString(text)) {
        auto found = voruza::auth::queries(*url);
        for (const auto& key : found->allKeys())
            (void)found->objectForKey(key).stringOr();
        (void)voruza::auth::URLByAppendingQueryString(*url, text);
    }
    (void)voruza::auth::URLEscaped(text);
    (void)voruza::auth::keychainDate(text);
    // Splitting and joining must give back the input byte for byte. The trap turns a difference
    // into a crash, which is what the fuzzer reports.
    const auto languages = voruza::auth::keychainLanguages(text);
    if (voruza::auth::joinedLanguages(languages) != text)
        __builtin_trap();
    return 0;
}
