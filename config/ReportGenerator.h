// Where the report generator keeps its facts in the registry.
#pragma once

namespace report_generator {
// Per-user key: exists when the report generator is installed for the user.
inline constexpr char kUserKey[] = "\\Software\\Orvane\\Tabulon";
inline constexpr char kStyleSheetFileValue[] = "StyleSheetFile";
// The key as the user finds it, in what is said about its values.
inline constexpr char kUserKeyPlace[] = "HKEY_CURRENT_USER\\Software\\Orvane\\Tabulon";
// Machine-wide key: its default value is the install folder.
inline constexpr char kMachineKey[] = "SOFTWARE\\Orvane\\Tabulon";
inline constexpr char kExecutable[] = "Tabulon.exe";
}  // namespace report_generator
