#include "convert/ConvertFile.h"
#include <cstring>
#include "config/DefineFolders.h"
#include "convert/ConversionErrors.h"
#include "convert/ConversionLog.h"
#include "convert/ConversionPass.h"
#include "convert/ConverterLibrary.h"
#include "convert/ConverterLocation.h"
#include "convert/JobInspection.h"
#include "convert/StructuredGuard.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ScopeExit.h"

namespace {

struct TranslateCall {
    ConverterTranslate Function;
    const char* LanguageFile;
    const char* JobPath;
    ConverterFileInfo* Source;
    const char* OutputPath;
    ConverterFileInfo* Destination;
    int16_t Result;
};

void CallTranslate(void* context) {
    auto* call = static_cast<TranslateCall*>(context);
    call->Result = call->Function(call->LanguageFile, call->JobPath, call->Source, call->OutputPath, call->Destination,
                                  NeverStopConversion, ReportConversionError, IgnoreConversionProgress, 0);
}

// A fault as the user tells one from another: its kind and its place in the
// library's code. Where the library lay in memory is no part of it: loaded
// anew, it may lie elsewhere.
std::string FaultIdentity(const StructuredFault& fault) {
    uintptr_t place = reinterpret_cast<uintptr_t>(fault.Address);
    HMODULE module = nullptr;
    char moduleName[MAX_PATH] = {};
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(fault.Address), &module)) {
        GetModuleFileNameA(module, moduleName, sizeof(moduleName));
        place -= reinterpret_cast<uintptr_t>(module);
    }
    return "fault " + std::to_string(fault.Code) + " in " + moduleName + " at +" + std::to_string(place);
}

// A fault the user has seen for this job file as it is brings neither the
// configuration window nor the box back. Called while the library is loaded.
void ShowConversionFault(const std::string& jobPath, const StructuredFault& fault, ConversionPass& pass) {
    const std::string message = DescribeFault(fault) + " encountered during job file conversion";
    pass.NoteTold(message);
    if (!pass.FirstNotice(jobPath, FaultIdentity(fault))) return;
    Application().BringToFront();
    if (DefineFoldersForm) DefineFoldersForm->Show();
    MessageDlgOk(message, TMsgDlgType::mtError);
}

}  // namespace

bool ConvertJobFile(const std::string& jobPath, int target) {
    ConversionPass pass;
    return ConvertJobFile(jobPath, target, pass);
}

bool ConvertJobFile(const std::string& jobPath, int target, ConversionPass& pass) {
    bool success = false;
    int16_t jobVersion = 0;
    int family = cfValdric;
    if (!IdentifyJobFile(jobPath, target, jobVersion, family, pass)) return false;

    const bool velmark = target == ctVelmark;
    const std::string outputPath = ChangeFileExt(jobPath, velmark ? ".vmk" : ".kpl");
    const int16_t destinationFormat = velmark ? kFormatVelmark : kFormatKappel;
    int16_t destinationVersion = static_cast<int16_t>(0xFE09);
    if (!velmark)
        destinationVersion = (jobVersion >= 1070 || family != cfValdric) ? int16_t{1070} : MapKappelVersion(jobVersion);
    const char* exportName = (family == cfValdric && jobVersion < 760) ? kTranslateExport : kTranslatePlusExport;

    const std::string libraryPath = pass.ConverterForVersion(family, jobVersion);
    std::string languageFile, geoDataFolder;
    if (!pass.ConverterSettings(family, languageFile, geoDataFolder)) return false;

    ConverterModule library = pass.LoadConverter(libraryPath);
    if (!library) {
        pass.WriteLogEntry(ExtractFilePath(jobPath), "Cannot locate the required file converter " + libraryPath + ".)");
        return false;
    }
    auto translate = FindConverterExport<ConverterTranslate>(library, exportName);
    if (!translate) return false;

    ConverterFileInfo source = NewConverterFileInfo();
    source.FormatCode = kFormatJobFile;
    source.Version = jobVersion;
    source.Word6 = kSourceWord;
    // A folder that does not fit whole would send the converter to another
    // folder; the job waits until the geodata folder fits.
    if (geoDataFolder.size() >= sizeof(source.FolderPath)) {
        pass.WriteLogEntry(ExtractFilePath(jobPath),
                      "Cannot hand the geodata folder " + geoDataFolder + " to the file converter: the path is too long.");
        return false;
    }
    std::memcpy(source.FolderPath, geoDataFolder.data(), geoDataFolder.size());
    ConverterFileInfo destination = NewConverterFileInfo();
    destination.FormatCode = destinationFormat;
    destination.Version = destinationVersion;
    destination.Word6 = kDestinationWord;

    // Only a file missing right now is made: one that appeared since the
    // caller looked (an export copied in meanwhile) is never written over,
    // and whatever lies at the output path after a failed call is its own.
    if (FileExists(outputPath)) return false;
    DWORD removeError = ERROR_SUCCESS;
    {
        // Once the library has been called: the cursor goes back and the
        // library's ".kpq" side file goes, however the call ended.
        const std::string sideFile = ChangeFileExt(jobPath, ".kpq");
        const ScopeExit afterCall([&sideFile] {
            Application().SetScreenCursor(TCursor::crDefault);
            if (FileExists(sideFile)) DeleteFileA(sideFile.c_str());
        });
        Application().SetScreenCursor(TCursor::crHourGlass);
        TranslateCall call{translate,          languageFile.c_str(), jobPath.c_str(), &source,
                           outputPath.c_str(), &destination,         0};
        const ConversionErrorScope errors(jobPath, pass);
        StructuredFault fault;
        const bool returned = RunGuarded(CallTranslate, &call, fault);
        success = returned && call.Result != 0;
        // A half-written output of a failed call would count as made on
        // every later pass.
        if (!success && FileExists(outputPath) && !DeleteFileA(outputPath.c_str())) removeError = GetLastError();
        if (!returned) ShowConversionFault(jobPath, fault, pass);
        if (success) success = FileExists(outputPath);
    }
    if (removeError != ERROR_SUCCESS)
        throw EOutputLeftBehind("Cannot remove the unfinished file \"" + outputPath +
                                    "\" that a failed conversion left. " + SystemErrorMessage(removeError) +
                                    " Until it is deleted, the job file is not converted again.",
                                outputPath);
    return success;
}
