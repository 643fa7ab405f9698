/*
 * Times a step over several rounds and prints its median and best beside a target with a verdict.
 * TimeRounds fills a Rounds, which PrintFigure judges, and which can serve as the reference for a
 * later figure. A failed round stays in the list as a negative time, so a figure with one is not
 * counted as met.
 */
#include "Figures.h"

#include "UndoTimings.h"

#include <algorithm>
#include <cstdio>

// Sorts a copy, so the rounds keep their order for printing. An even count averages the middle
// two: 1, 2, 4 and 9 give 3.
double Rounds::Median() const
{
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty())
        return 0;
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Rounds::Best() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }

// No rounds at all also counts as failed.
bool Rounds::Failed() const
{
    return seconds.empty() || std::any_of(seconds.begin(), seconds.end(), [](double s) { return s < 0; });
}

Rounds TimeRounds(int rounds, const std::function<void()>& prepare, const std::function<bool()>& timed)
{
    Rounds result;
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare();
        // The clock starts after prepare, so its cost stays out of the figure.
        const double start = Now();
        const bool done = timed();
        result.seconds.push_back(done ? Now() - start : -1);
    }
    return result;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

bool PrintFigure(const char* number, const char* label, const Rounds& rounds, const Target& target)
{
    const double median = rounds.Median(), best = rounds.Best();
    std::printf("%s %s: median %.2f s, best %.2f s of %zu", number, label, median, best, rounds.seconds.size());
    // Starts from the figure's own rounds; the cases below can only turn it false.
    bool met = !rounds.Failed();
    const Rounds* reference = target.reference;
    switch (target.kind) {
    case Target::AtMostSeconds:
        met = met && median <= target.value;
        std::printf(" (target: at most %g s, judged on the median) %s\n", target.value, Verdict(met));
        break;
    case Target::AtMostTimes: {
        // Own time over the reference's: 1 s against 20 s is 0.050 and meets a target of 0.1. This
        // kind and the next need a reference that is set.
        const double ofMedian = median / reference->Median(), ofBest = best / reference->Best();
        met = met && !reference->Failed() && ofMedian <= target.value;
        std::printf("; %.3f of %s's median, %.3f of its best (target: at most %g, judged on the medians) %s\n", ofMedian,
                    target.referenceName.c_str(), ofBest, target.value, Verdict(met));
        break;
    }
    case Target::AtLeastSpeed: {
        // Turned round, since speed is the inverse of time: 40 s against a reference of 30 s is
        // 0.75 and meets a target of 0.5.
        const double ofMedian = reference->Median() / median, ofBest = reference->Best() / best;
        met = met && !reference->Failed() && ofMedian >= target.value;
        std::printf("; speed %.2f of %s's by the medians, %.2f by the bests (target: at least %g, judged on the medians) %s\n",
                    ofMedian, target.referenceName.c_str(), ofBest, target.value, Verdict(met));
        break;
    }
    case Target::None:
        // Without a target, referenceName carries the note to print, and only a failed round makes
        // the result false.
        std::printf(" (no target: %s)%s\n", target.referenceName.c_str(), met ? "" : " FAILED");
        break;
    }
    std::printf("  rounds:");
    for (double seconds : rounds.seconds) {
        if (seconds < 0)
            std::printf(" failed");
        else
            std::printf(" %.2f s", seconds);
    }
    std::printf("\n");
    // Shows each figure as soon as it is ready, even when the output goes to a file or pipe.
    std::fflush(stdout);
    return met;
}
