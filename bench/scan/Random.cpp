/*
 * Draws sizes evenly on a logarithmic scale: between 1000 and 100000, half fall below about 10000.
 */
#include "Random.h"

#include <cmath>

size_t Random::LogSize(size_t low, size_t high)
{
    const double fraction = static_cast<double>(Next() >> 11) / 9007199254740992.0;
    return static_cast<size_t>(std::exp(std::log(double(low)) + fraction * (std::log(double(high)) - std::log(double(low)))));
}
