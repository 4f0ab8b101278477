// A benchmark's figure beside its aim. Every figure a benchmark judges goes through here, so that
// one pass of all the programs reads the same way: each judged figure's note ends "met)", "not
// met)" or, when the run that makes it did not happen, "not measured)".
// - Within(2): a ratio of times, the terminal's at most twice the baseline's ("within 2 x").
// - AtLeast(3): a ratio of rates, the terminal's at least three times the baseline's ("3 x or more").
// - AtLeastPercent(10): a share of the baseline's rate ("10 % or more").
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace bench {

struct Aim {
    enum class Kind { kWithin, kAtLeast };
    Kind kind;
    double value;
    const char* unit;

    static bool Measured(double figure) { return std::isfinite(figure) && figure > 0; }
    bool MetBy(double figure) const {
        return Measured(figure) && (kind == Kind::kWithin ? figure <= value : figure >= value);
    }
};

constexpr Aim Within(double times) { return {Aim::Kind::kWithin, times, "x"}; }
constexpr Aim WithinUnits(double value, const char* unit) { return {Aim::Kind::kWithin, value, unit}; }
constexpr Aim AtLeast(double times) { return {Aim::Kind::kAtLeast, times, "x"}; }
constexpr Aim AtLeastPercent(double percent) { return {Aim::Kind::kAtLeast, percent, "%"}; }

// "met", "not met" or "not measured".
inline const char* MetText(double figure, const Aim& aim) {
    if (!Aim::Measured(figure)) return "not measured";
    return aim.MetBy(figure) ? "met" : "not met";
}

// "(aim: within 2 x: met)", "(aim: 10 % or more: not met)".
inline std::string AimNote(double figure, const Aim& aim) {
    char text[96];
    if (aim.kind == Aim::Kind::kWithin) {
        std::snprintf(text, sizeof text, "(aim: within %g %s: %s)", aim.value, aim.unit, MetText(figure, aim));
    } else {
        std::snprintf(text, sizeof text, "(aim: %g %s or more: %s)", aim.value, aim.unit, MetText(figure, aim));
    }
    return text;
}

// One judged figure on a line of its own, "<what>: 1.42 x (aim: within 2 x: met)"; true when met.
inline bool PrintAim(const char* what, double figure, const Aim& aim) {
    std::printf("%s: %.2f %s %s\n", what, figure, aim.unit, AimNote(figure, aim).c_str());
    return aim.MetBy(figure);
}

}  // namespace bench
