// Where the report generator keeps its facts in the registry.
#pragma once

namespace report_generator {
// Per-user key: exists when the report generator is installed for the user.
inline constexpr char kUserKey[] = "\\Software\\Orvane\\Tabulon";
inline constexpr char kStyleSheetFileValue[] = "StyleSheetFile";
// Machine-wide key: its default value is the install folder.
inline constexpr char kMachineKey[] = "SOFTWARE\\Orvane\\Tabulon";
inline constexpr char kExecutable[] = "Tabulon.exe";
}  // namespace report_generator
