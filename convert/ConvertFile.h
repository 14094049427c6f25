// Job file conversion: turns one job file into a Kappel or Velmark file
// beside it through the maker's converter libraries.
#pragma once
#include <string>
#include <utility>
#include "platform/Exception.h"

class ConversionPass;

// A failed conversion left a file at its output path that could not be
// removed. Its message names the file and the system's reason.
class EOutputLeftBehind : public Exception {
public:
    EOutputLeftBehind(const std::string& message, std::string outputPath)
        : Exception(message), OutputPath(std::move(outputPath)) {}
    std::string OutputPath;
};

// What ConvertJobFile makes.
enum ConversionTarget : int { ctKappel = 0, ctVelmark = 1 };

// True when the output file was made. An output file that exists already is
// never written over: the call then makes nothing. What a failed call left at
// the output path is removed; when it cannot be, EOutputLeftBehind is thrown.
bool ConvertJobFile(const std::string& jobPath, int target);
// The same within a pass of the watch cycle, whose look-ups it shares.
bool ConvertJobFile(const std::string& jobPath, int target, ConversionPass& pass);
