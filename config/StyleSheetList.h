// The style sheets the configuration window offers for a folder entry.
#pragma once
#include <string>
#include <vector>

// "<None>", then the name without its last extension of every file in the
// folder (which ends with a separator) matching "*.xsl", then "*.xslt", in
// listing order, each name once. Hidden and system files count; directories
// and volume labels do not. An empty folder offers "<None>" alone.
std::vector<std::string> StyleSheetChoices(const std::string& folder);

// True when the name is "<None>" or names a style sheet file in the folder
// (with ".xsl" or ".xslt"). Without a folder no file counts.
bool IsKnownStyleSheet(const std::string& folder, const std::string& name);
