#include "convert/ConverterLibrary.h"
#include "convert/ConversionErrors.h"
#include "convert/FaultAftermath.h"
#include "platform/LibrarySearch.h"

int WINAPI NeverStopConversion() { return 0; }

void WINAPI ReportConversionError(const char* text) {
    // The library's frames lie between here and our caller: no C++ error may
    // travel through them.
    try {
        ConversionErrorScope::Report(text ? text : "");
    } catch (...) {
    }
}

void WINAPI IgnoreConversionProgress(int) {}

ConverterFileInfo NewConverterFileInfo() {
    ConverterFileInfo info{};
    info.RecordSize = kConverterRecordSize;
    return info;
}

ConverterModule LoadConverterLibrary(const std::string& path) {
    DWORD error = ERROR_SUCCESS;
    return LoadConverterLibrary(path, error);
}

ConverterModule LoadConverterLibrary(const std::string& path, DWORD& error) {
    error = ERROR_SUCCESS;
    if (path.empty()) return ConverterModule();
    const FloatingPointState ours = SaveFloatingPointState();
    HMODULE module = LoadLibraryFromItsFolder(path, error);
    // Also when the load failed: the library's code may have run before it did.
    RestoreFloatingPointState(ours);
    // Old loaders signalled failure with small values rather than null.
    if (reinterpret_cast<UINT_PTR>(module) <= 32) return ConverterModule();
    return ConverterModule(module);
}

void ConverterModuleTraits::close(HMODULE h) noexcept {
    const FloatingPointState ours = SaveFloatingPointState();
    FreeLibrary(h);
    RestoreFloatingPointState(ours);
}
