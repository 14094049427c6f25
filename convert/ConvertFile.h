// Job file conversion: turns one job file into a Kappel or Velmark file
// beside it through the maker's converter libraries.
#pragma once
#include <string>

// What ConvertJobFile makes.
enum ConversionTarget : int { ctKappel = 0, ctVelmark = 1 };

// True when the output file was made.
bool ConvertJobFile(const std::string& jobPath, int target);
