// Implied volatilities of an option chain: 200 options (100 strikes, calls and puts) around one
// underlying, each price made at a volatility of its own, solved by the spot model's bisection,
// the futures model's bisection and the Newton search. Items are volatilities solved; the summary
// prints the chains per second of each search and its time against the floor of any search: pricing
// the same chain once with the same model, in the same run. Aims: a bisection within 40 x of one
// pricing (it halves a range of about 0.3 to the price's tolerance of 0.00001, some 25-30 prices),
// the Newton search within 10 x (a handful of steps from its first start).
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

// The floor: each option of the chain priced once at the volatility it was made with.
void PriceChain(benchmark::State& state, bool futures) {
    std::vector<ChainOption> chain = MakeChain(futures);
    std::vector<double> vols;
    for (const ChainOption& o : chain) {
        const double m = (o.strike - kSpot) / kSpot;
        vols.push_back(0.18 + 0.3 * m * m + 0.02 * (m < 0 ? -m : m));
    }
    int64_t priced = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < chain.size(); ++i) {
            const ChainOption& o = chain[i];
            const double p = futures ? (o.put ? CUtility::GetFuturesPutPrice(kSpot, o.strike, kRate, vols[i], kYears)
                                              : CUtility::GetFuturesCallPrice(kSpot, o.strike, kRate, vols[i], kYears))
                                     : (o.put ? CUtility::GetPutPrice(kSpot, o.strike, kRate, vols[i], kYears)
                                              : CUtility::GetCallPrice(kSpot, o.strike, kRate, vols[i], kYears));
            benchmark::DoNotOptimize(p);
        }
        priced += static_cast<int64_t>(chain.size());
    }
    state.SetItemsProcessed(priced);
}
void BM_ChainSpotPricesOnce(benchmark::State& state) { PriceChain(state, false); }
void BM_ChainFuturesPricesOnce(benchmark::State& state) { PriceChain(state, true); }
BENCHMARK(BM_ChainSpotPricesOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainFuturesPricesOnce)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::RateReporter reporter([](const bench::RateReporter::RateOf& rate) {
        const int chain = 2 * kStrikes;
        struct Search {
            const char* name;
            const char* floor;
            double aim;
        };
        for (const Search& s : {Search{"BM_ChainSpotBisection", "BM_ChainSpotPricesOnce", 40},
                                Search{"BM_ChainFuturesBisection", "BM_ChainFuturesPricesOnce", 40},
                                Search{"BM_ChainSpotNewton", "BM_ChainSpotPricesOnce", 10}}) {
            const double r = rate(s.name), floor = rate(s.floor);
            std::printf("%-26s %12.0f volatilities/s  %9.0f chains of %d/s; %.1fx one pricing's time %s\n", s.name,
                        r, r / chain, chain, floor / r, bench::AimNote(floor / r, bench::Within(s.aim)).c_str());
        }
    });
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
