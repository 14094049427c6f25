#include "convert/ConvertFile.h"

bool ConvertJobFile(const std::string&, int) { return false; }
