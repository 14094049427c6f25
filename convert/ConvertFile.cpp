#include "convert/ConvertFile.h"
#include <cstring>
#include <memory>
#include "config/DefineFolders.h"
#include "convert/ConversionErrors.h"
#include "convert/ConversionLog.h"
#include "convert/ConversionPass.h"
#include "convert/ConverterLibrary.h"
#include "convert/ConverterLocation.h"
#include "convert/JobClaim.h"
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

// The configuration window and the box for a fault, unless the user has seen
// this fault for the job file as it is. Worked out while the library is
// loaded; shown once the pass can spare it.
void ShowConversionFault(const std::string& jobPath, const StructuredFault& fault, ConversionPass& pass) {
    const std::string message = DescribeFault(fault) + " encountered during job file conversion";
    pass.NoteTold(message);
    if (!pass.FirstNotice(jobPath, FaultIdentity(fault))) return;
    pass.ShowWhenFree([message] {
        Application().BringToFront();
        if (DefineFoldersForm) DefineFoldersForm->Show();
        MessageDlgOk(message, TMsgDlgType::mtError);
    });
}

}  // namespace

bool ConvertJobFile(const std::string& jobPath, int target) {
    ConversionPass pass;
    return ConvertJobFile(jobPath, target, pass);
}

bool ConvertJobFile(const std::string& jobPath, int target, ConversionPass& pass) {
    std::unique_ptr<TJobClaim> claim;
    if (TJobClaim::Take(ExtractFilePath(jobPath), ChangeFileExt(ExtractFileName(jobPath), ""), claim) !=
        ClaimAnswer::Held)
        return false;
    return ConvertJobFile(jobPath, target, pass, *claim);
}

bool ConvertJobFile(const std::string& jobPath, int target, ConversionPass& pass, const TJobClaim& claim) {
    bool success = false;
    int16_t jobVersion = 0;
    int family = cfValdric;
    // A conversion whose library faulted on this job file as it is would
    // run the faulting code once more.
    if (pass.Faulted(jobPath, target)) return false;
    const bool velmark = target == ctVelmark;
    const std::string outputPath = ChangeFileExt(jobPath, velmark ? ".vmk" : ".kpl");
    // Only a file missing right now is made: one that appeared since the
    // caller looked (an export copied in, another copy's output) is never
    // written over, and no library is asked about the job.
    if (FileExists(outputPath)) return false;
    if (!IdentifyJobFile(jobPath, target, jobVersion, family, pass)) return false;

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
        // The system's reason goes with it: a converter that is there but
        // lacks a library it needs reads differently from one that is gone.
        const std::string reason = pass.LoadFailure(libraryPath);
        pass.WriteLogEntry(ExtractFilePath(jobPath), "Cannot locate the required file converter " + libraryPath + ".)" +
                                                         (reason.empty() ? "" : " " + reason));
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

    // The converter writes under the work name; what lies there is what a
    // holder of the claim that has gone left half-made.
    const std::string workPath = claim.WorkPath(outputPath);
    claim.Discard(workPath);
    {
        // Once the library has been called: the cursor goes back and the
        // library's ".kpq" side file goes, however the call ended.
        const std::string sideFile = ChangeFileExt(jobPath, ".kpq");
        const ScopeExit afterCall([&sideFile] {
            Application().SetScreenCursor(TCursor::crDefault);
            if (FileExists(sideFile)) DeleteFileA(sideFile.c_str());
        });
        Application().SetScreenCursor(TCursor::crHourGlass);
        TranslateCall call{translate,        languageFile.c_str(), jobPath.c_str(), &source,
                           workPath.c_str(), &destination,         0};
        const ConversionErrorScope errors(jobPath, pass, workPath, outputPath);
        const ConversionPass::CallScope running(pass);
        StructuredFault fault;
        const bool returned = RunGuarded(CallTranslate, &call, fault);
        success = returned && call.Result != 0;
        if (!returned) {
            pass.NoteFault(jobPath, target);
            ShowConversionFault(jobPath, fault, pass);
        }
    }
    // A user's file that appeared at the output path meanwhile stays, and
    // the work file goes.
    if (success) success = claim.Place(workPath, outputPath);
    else claim.Discard(workPath);
    return success;
}
