// A folder entry as the watch cycle hands it on: one text of four fields
// joined by "*" (path, style sheet, Kappel flag, Velmark flag), each flag
// "-1" for true and "0" for false. No Windows path or file name holds a "*".
#pragma once
#include <string>

std::string EntryText(const std::string& path, const std::string& styleSheet, bool kappel, bool velmark);

// Splits an entry text into its four fields. A flag field holds a number,
// true when not zero, or the words True and False in any letter case.
void SplitEntryText(std::string entry, std::string& path, std::string& styleSheet, bool& kappel, bool& velmark);
