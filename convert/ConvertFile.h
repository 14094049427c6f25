// Job file conversion: turns one job file into a Kappel or Velmark file
// beside it through the maker's converter libraries.
#pragma once
#include <string>

class ConversionPass;

// What ConvertJobFile makes.
enum ConversionTarget : int { ctKappel = 0, ctVelmark = 1 };

// True when the output file was made.
bool ConvertJobFile(const std::string& jobPath, int target);
// The same within a pass of the watch cycle, whose look-ups it shares.
bool ConvertJobFile(const std::string& jobPath, int target, ConversionPass& pass);
