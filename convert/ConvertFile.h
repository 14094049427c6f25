// Job file conversion: turns one job file into a Kappel or Velmark file
// beside it through the maker's converter libraries.
#pragma once
#include <string>

class ConversionPass;
class TJobClaim;

// What ConvertJobFile makes.
enum ConversionTarget : int { ctKappel = 0, ctVelmark = 1 };

// True when the output file was made. The converter writes it under a work
// name, and it is given its own name only once it is whole; a file that lies
// at the output path, before the call or since, is never written over nor
// removed: the call then makes nothing. The job is claimed for the call, and
// nothing is made while another copy of the program holds it.
bool ConvertJobFile(const std::string& jobPath, int target);
// The same within a pass of the watch cycle, whose look-ups it shares.
bool ConvertJobFile(const std::string& jobPath, int target, ConversionPass& pass);
// The same for a job that the caller has claimed.
bool ConvertJobFile(const std::string& jobPath, int target, ConversionPass& pass, const TJobClaim& claim);
