// The benchmark's timed figures: a step timed over a few rounds, printed as the median and the best
// of them, both, beside its target; the verdict is the median's, so that one lucky round on a busy
// machine does not meet a target. A new figure is a TimeRounds and a PrintFigure.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct Rounds {
    std::vector<double> seconds;   // one per round, in order; negative: the round failed
    double Median() const;
    double Best() const;
    bool Failed() const;
};

// prepare runs before each round, untimed; timed is what is measured, false when it failed.
Rounds TimeRounds(int rounds, const std::function<void()>& prepare, const std::function<bool()>& timed);

// What a figure is held to.
struct Target {
    enum Kind {
        AtMostSeconds,   // its time at most value seconds
        AtMostTimes,     // its time at most value times the reference's
        AtLeastSpeed,    // its speed at least value times the reference's (the reference's time over its own)
        None,            // printed for information, with a note of what it is for
    };
    Kind kind = None;
    double value = 0;
    const Rounds* reference = nullptr;
    std::string referenceName;   // "the plain copy", "the first start"; the note of a figure without a target

    static Target Seconds(double most) { return {AtMostSeconds, most, nullptr, {}}; }
    static Target Times(double most, const Rounds& reference, std::string name) { return {AtMostTimes, most, &reference, name}; }
    static Target Speed(double least, const Rounds& reference, std::string name)
    {
        return {AtLeastSpeed, least, &reference, name};
    }
    static Target Info(std::string note) { return {None, 0, nullptr, note}; }
};

// "N label: median 1.23 s, best 1.10 s of 3, 0.086 and 0.079 of the first start (target: at most 0.1) met",
// then the rounds; false when the target was missed (a figure without one is never missed).
bool PrintFigure(const char* number, const char* label, const Rounds& rounds, const Target& target);

// "met" or "MISSED".
const char* Verdict(bool met);
