// Web shells of our own, small, planted among the generated files: keywords split across lines,
// in upper and lower case, inside long lines, across the 1 MiB blocks of a large file. Near misses
// hold the pieces of a keyword but not within its rules (too far apart, out of order).
#pragma once
#include "Random.h"

#include <string>
#include <vector>

struct PlantedFile {
    std::string path;      // relative to the web root
    std::string content;
    bool matches;          // false for a near miss
};

std::vector<PlantedFile> MakePlantedFiles(Random& random);
