// Implied volatilities of an option chain: 200 options (100 strikes, calls and puts) around one
// underlying, each price made at a volatility of its own, solved by the spot model's bisection,
// the futures model's bisection and the Newton search. Items are volatilities solved; the summary
// prints the chains per second of each search.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "core/utility.h"

namespace {

constexpr int kStrikes = 100;
constexpr double kSpot = 10000.0;
constexpr double kRate = 0.065;
constexpr double kYears = 0.25;

struct ChainOption {
    double strike;
    bool put;
    double price;
};

// Strikes from 80 % to 120 % of the spot with a smile from 18 % to 30 %.
std::vector<ChainOption> MakeChain(bool futures) {
    std::vector<ChainOption> chain;
    for (int n = 0; n < kStrikes; ++n) {
        const double strike = kSpot * (0.8 + 0.4 * n / (kStrikes - 1));
        const double m = (strike - kSpot) / kSpot;
        const double vol = 0.18 + 0.3 * m * m + 0.02 * (m < 0 ? -m : m);
        for (bool put : {false, true}) {
            const double price = futures ? (put ? CUtility::GetFuturesPutPrice(kSpot, strike, kRate, vol, kYears)
                                                : CUtility::GetFuturesCallPrice(kSpot, strike, kRate, vol, kYears))
                                         : (put ? CUtility::GetPutPrice(kSpot, strike, kRate, vol, kYears)
                                                : CUtility::GetCallPrice(kSpot, strike, kRate, vol, kYears));
            chain.push_back({strike, put, price});
        }
    }
    return chain;
}

void BM_ChainSpotBisection(benchmark::State& state) {
    const std::vector<ChainOption> chain = MakeChain(false);
    int64_t solved = 0;
    for (auto _ : state) {
        for (const ChainOption& o : chain) {
            const double v = o.put ? CUtility::GetPutImpliedVolatility(kSpot, o.strike, kRate, kYears, o.price)
                                   : CUtility::GetCallImpliedVolatility(kSpot, o.strike, kRate, kYears, o.price);
            benchmark::DoNotOptimize(v);
        }
        solved += static_cast<int64_t>(chain.size());
    }
    state.SetItemsProcessed(solved);
}
BENCHMARK(BM_ChainSpotBisection)->Unit(benchmark::kMillisecond);

void BM_ChainFuturesBisection(benchmark::State& state) {
    const std::vector<ChainOption> chain = MakeChain(true);
    int64_t solved = 0;
    for (auto _ : state) {
        for (const ChainOption& o : chain) {
            const double v =
                o.put ? CUtility::GetFuturesPutImpliedVolatility(kSpot, o.strike, kRate, kYears, o.price)
                      : CUtility::GetFuturesCallImpliedVolatility(kSpot, o.strike, kRate, kYears, o.price);
            benchmark::DoNotOptimize(v);
        }
        solved += static_cast<int64_t>(chain.size());
    }
    state.SetItemsProcessed(solved);
}
BENCHMARK(BM_ChainFuturesBisection)->Unit(benchmark::kMillisecond);

void BM_ChainSpotNewton(benchmark::State& state) {
    const std::vector<ChainOption> chain = MakeChain(false);
    int64_t solved = 0;
    for (auto _ : state) {
        for (const ChainOption& o : chain) {
            const double v = CUtility::GetImpliedVolatilityByNewton(o.price, kRate * 100, kSpot,
                                                                   static_cast<int32_t>(o.strike * 100), kYears,
                                                                   o.put ? "PE" : "CE");
            benchmark::DoNotOptimize(v);
        }
        solved += static_cast<int64_t>(chain.size());
    }
    state.SetItemsProcessed(solved);
}
BENCHMARK(BM_ChainSpotNewton)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::RateReporter reporter([](const bench::RateReporter::RateOf& rate) {
        const int chain = 2 * kStrikes;
        for (const char* name : {"BM_ChainSpotBisection", "BM_ChainFuturesBisection", "BM_ChainSpotNewton"})
            std::printf("%-26s %12.0f volatilities/s  %9.0f chains of %d/s\n", name, rate(name), rate(name) / chain,
                        chain);
    });
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
