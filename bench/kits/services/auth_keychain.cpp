// A field read through the keychain store against a bare Secret Service lookup of the same item (the
// store also reads the environment indicator, so about 2), and the first open of a store.
#include "model/auth/keychain/VoruzaAuthKeychainStore.h"
#include "model/auth/keychain/testing/KeychainTestEnvironment.h"

#include "platform/security/Keychain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

voruza::testing::KeychainTestEnvironment& environment()
{
    static auto* env = new voruza::testing::KeychainTestEnvironment("bench");
    return *env;
}

void BM_BareSecretServiceLookup(benchmark::State& state)
{
    auto& env = environment();
    auto store = VoruzaAuthKeychainStore::create();
    store->updateOrAddKeyById(VoruzaAuthKeychainAccessToken, ns::Value("bench-access-token-0123456789"));
    const sec::GenericPasswordQuery query{env.bundleIdentifier(), VoruzaAuthKeychainAccessToken, ""};
    std::string data;
    for (auto _ : state) {
        sec::Keychain::copyMatching(query, data);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_BareSecretServiceLookup)->Unit(benchmark::kMicrosecond);

void BM_FieldReadThroughTheStore(benchmark::State& state)
{
    environment();
    auto store = VoruzaAuthKeychainStore::create();
    store->updateOrAddKeyById(VoruzaAuthKeychainAccessToken, ns::Value("bench-access-token-0123456789"));
    for (auto _ : state)
        benchmark::DoNotOptimize(store->accessToken());
}
BENCHMARK(BM_FieldReadThroughTheStore)->Unit(benchmark::kMicrosecond);

void BM_FirstOpenOfTheStore(benchmark::State& state)
{
    environment();
    for (auto _ : state)
        benchmark::DoNotOptimize(VoruzaAuthKeychainStore::create());
}
BENCHMARK(BM_FirstOpenOfTheStore)->Unit(benchmark::kMillisecond);

} // namespace
