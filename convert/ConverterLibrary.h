// The converter libraries' binary interface: the record exchanged with them,
// their exports, the callbacks handed to them, and how a library is loaded.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include "platform/Handles.h"

// Laid out byte for byte as the libraries read and write it; nothing may be
// padded or aligned.
#pragma pack(push, 1)
struct ConverterFileInfo {
    int16_t RecordSize;
    int16_t FormatCode;
    int16_t Version;
    int16_t Word6;
    uint8_t Reserved13[13];
    uint8_t Reserved16[16];
    char FolderPath[260];
    uint8_t Padding;
};
#pragma pack(pop)

static_assert(sizeof(ConverterFileInfo) == 298);
static_assert(offsetof(ConverterFileInfo, RecordSize) == 0);
static_assert(offsetof(ConverterFileInfo, FormatCode) == 2);
static_assert(offsetof(ConverterFileInfo, Version) == 4);
static_assert(offsetof(ConverterFileInfo, Word6) == 6);
static_assert(offsetof(ConverterFileInfo, Reserved13) == 8);
static_assert(offsetof(ConverterFileInfo, Reserved16) == 21);
static_assert(offsetof(ConverterFileInfo, FolderPath) == 37);
static_assert(offsetof(ConverterFileInfo, Padding) == 297);

inline constexpr int16_t kConverterRecordSize = 298;
inline constexpr int16_t kFormatJobFile = 7;
inline constexpr int16_t kFormatKappel = 6;
inline constexpr int16_t kFormatVelmark = 29;
inline constexpr int16_t kSourceWord = 1;
inline constexpr int16_t kDestinationWord = 2;

inline constexpr char kInspectExport[] = "converter_InspectFile";
inline constexpr char kTranslateExport[] = "converter_Translate";
inline constexpr char kTranslatePlusExport[] = "converter_TranslatePlus";

// The callbacks a library may call while it converts: whether to stop (we
// never ask it to), an error text to show the user, and progress (ignored).
using ConverterStopQuery = int(WINAPI*)();
using ConverterErrorReport = void(WINAPI*)(const char* text);
using ConverterProgress = void(WINAPI*)(int percent);

using ConverterInspectFile = int16_t(WINAPI*)(const char* jobPath, ConverterFileInfo* info, char* buffer,
                                              int bufferSize);
using ConverterTranslate = int16_t(WINAPI*)(const char* languageFile, const char* jobPath,
                                            ConverterFileInfo* source, const char* outputPath,
                                            ConverterFileInfo* destination, ConverterStopQuery stopQuery,
                                            ConverterErrorReport errorReport, ConverterProgress progress,
                                            int reserved);

int WINAPI NeverStopConversion();
// Shows "Job file conversion error: " and the library's text (a null text
// reads as empty), once for the job file being converted and the text within
// a pass of the watch cycle. Nothing escapes into the library.
void WINAPI ReportConversionError(const char* text);
void WINAPI IgnoreConversionProgress(int percent);

// An empty record of the right size.
ConverterFileInfo NewConverterFileInfo();

// A loaded converter library. A library's load and unload code may set
// floating-point settings of its own (some runtimes unmask exceptions there),
// which would stay in force for the rest of the program: loading and freeing
// put ours back afterwards.
struct ConverterModuleTraits {
    using handle_type = HMODULE;
    static HMODULE invalid() noexcept { return nullptr; }
    static bool valid(HMODULE h) noexcept { return h != nullptr; }
    static void close(HMODULE h) noexcept;
};
using ConverterModule = UniqueHandle<ConverterModuleTraits>;

// Loads the library at path, its dependencies searched for in its own folder
// first (LoadLibraryFromItsFolder); an empty or unloadable path gives an
// empty module, and error the system's reason (ERROR_SUCCESS for an empty
// path).
ConverterModule LoadConverterLibrary(const std::string& path, DWORD& error);
ConverterModule LoadConverterLibrary(const std::string& path);

// The export of that plain name, or null.
template <typename Function>
Function FindConverterExport(const ConverterModule& library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library.get(), name)));
}
