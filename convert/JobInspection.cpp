/*
 * Puts a job file to converter libraries and turns their answers into a family, a version and a
 * yes or no. InspectWith does the work for each entry point: it finds the export and runs it
 * through CallInspect under RunGuarded. IdentifyJobFile asks family by family, with libraries
 * supplied by the pass, and stops at the first that recognises the file.
 */
#include "convert/JobInspection.h"
#include "convert/ConversionLog.h"
#include "convert/ConversionPass.h"
#include "convert/ConvertFile.h"
#include "convert/ConverterLibrary.h"
#include "convert/ConverterLocation.h"
#include "convert/StructuredGuard.h"
#include "platform/Files.h"

namespace {

struct InspectCall {
    ConverterInspectFile Function;
    const char* JobPath;
    ConverterFileInfo* Info;
    char* Buffer;
    int16_t Result;
};

void CallInspect(void* context) {
    auto* call = static_cast<InspectCall*>(context);
    // The length given is one less than the 33 zeroed bytes of the buffer, which leaves room for a
    // closing zero.
    call->Result = call->Function(call->JobPath, call->Info, call->Buffer, 32);
}

bool InspectWith(ConverterModule library, const std::string& jobPath, int16_t& version) {
    // A library that did not load, like one without the export, counts as not recognising the
    // file, so the search goes on to the next family.
    if (!library) return false;
    auto inspect = FindConverterExport<ConverterInspectFile>(library, kInspectExport);
    if (!inspect) return false;
    ConverterFileInfo info = NewConverterFileInfo();
    char buffer[33] = {};
    InspectCall call{inspect, jobPath.c_str(), &info, buffer, 0};
    StructuredFault fault;
    // A fault leaves this step as an error of our own, raised only after the
    // library is released, so it ends the pass like any other error.
    if (!RunGuarded(CallInspect, &call, fault)) {
        // The description names the module found at the fault's address, so it is made while the
        // library is still held.
        const std::string description = DescribeFault(fault);
        library.reset();
        throw EInspectionFault(description + " encountered while inspecting the job file " + jobPath);
    }
    bool recognised = call.Result != 0;
    // A version of 1 or more outweighs a result of 0. With a version below 1 the result alone
    // decides, and the caller's version stays as it was.
    if (info.Version >= 1) {
        recognised = true;
        version = info.Version;
    }
    return recognised;
}

}  // namespace

bool InspectJobFile(const std::string& jobPath, const std::string& libraryPath, int16_t& version) {
    return InspectWith(LoadConverterLibrary(libraryPath), jobPath, version);
}

bool IdentifyJobFile(const std::string& jobPath, int target, int16_t& version, int& family) {
    ConversionPass pass;
    return IdentifyJobFile(jobPath, target, version, family, pass);
}

bool IdentifyJobFile(const std::string& jobPath, int target, int16_t& version, int& family, ConversionPass& pass) {
    // InspectWith may recognise a file without writing a version, which then reads as 0.
    version = 0;
    for (int candidate : {cfScribona, cfMorvale}) {
        family = candidate;
        if (InspectWith(pass.LoadConverter(pass.NewestConverter(candidate)), jobPath, version)) return true;
    }
    family = cfValdric;
    if (!InspectWith(pass.LoadConverter(pass.NewestConverter(cfValdric)), jobPath, version)) {
        pass.NoteUnrecognised();
        return false;
    }
    // Versions are in hundredths: 1099 is 10.99 and is refused for Velmark, 1100 passes. A version
    // left at 0 is refused too.
    if (version >= 1100 || target != ctVelmark) return true;
    pass.WriteLogEntry(ExtractFilePath(jobPath), "Cannot convert this " + FormatJobVersion(version) + " version job file (" +
                                                jobPath + ") to a Velmark file.");
    return false;
}

int16_t MapKappelVersion(int16_t version) {
    // The tests run from high to low, so each version drops to the nearest step at or below it:
    // 999 gives 770 and 760 gives 750. Below 650 the version is returned unchanged.
    if (version >= 1000) return 1000;
    if (version >= 770) return 770;
    if (version >= 750) return 750;
    if (version >= 700) return 700;
    if (version >= 650) return 650;
    return version;
}
