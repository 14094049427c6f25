#include "convert/JobClaim.h"
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>
#include "platform/Files.h"
#include "platform/PathKey.h"

namespace {

constexpr char kClaimExtension[] = ".claim";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A work folder removed by a holder that finished, or a claim file given up,
// between two steps of a take: it is tried again, a few times.
constexpr int kTakeAttempts = 4;

// False with the system's reason in GetLastError.
bool MakeWorkFolder(const std::string& workFolder) {
    if (CreateDirectoryA(workFolder.c_str(), nullptr)) {
        SetFileAttributesA(workFolder.c_str(), FILE_ATTRIBUTE_HIDDEN);
        return true;
    }
    const DWORD error = GetLastError();
    if (DirectoryExists(workFolder)) return true;
    SetLastError(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
    return false;
}

// Whether the open file is the one that lies at the path now: a claim file
// given up (deleted) while this copy waited for its lock is no claim.
bool IsFileAtPath(HANDLE file, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION held{}, there{};
    if (!GetFileInformationByHandle(file, &held)) return false;
    const UniqueKernelHandle atPath(
        CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!atPath || !GetFileInformationByHandle(atPath.get(), &there)) return false;
    return held.dwVolumeSerialNumber == there.dwVolumeSerialNumber && held.nFileIndexHigh == there.nFileIndexHigh &&
           held.nFileIndexLow == there.nFileIndexLow;
}

// The names of the files in a folder.
std::vector<std::string> FileNames(const std::string& pattern) {
    std::vector<std::string> names;
    ForEachFile(pattern, faHidden | faSysFile | faReadOnly | faArchive, [&](const TSearchRec& found) {
        if (!(found.Attr & faDirectory)) names.push_back(found.Name);
    });
    return names;
}

bool RemoveFile(const std::string& path) {
    if (DeleteFileA(path.c_str())) return true;
    // A converter may leave its output read-only; the work file is ours all the same.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileA(path.c_str()) != FALSE;
}

// Writes what the system still holds of a file to the disk.
bool Flush(const std::string& path) {
    UniqueKernelHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) return FlushFileBuffers(file.get()) != FALSE;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    file.reset(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    const bool flushed = file && FlushFileBuffers(file.get());
    file.reset();
    SetFileAttributesA(path.c_str(), attributes);
    return flushed;
}

bool SameName(const std::string& a, const std::string& b) { return PathKey(a) == PathKey(b); }

// The longest extension a name in the work folder gets.
constexpr size_t kLongestWorkExtension = sizeof(kClaimExtension) - 1;

// The name a job's claim and work files take in the work folder: the job's
// base name, so that the converter sees the name it always saw. Where that
// would make a path longer than converters take (a job whose own path is near
// that bound), the base is cut and a hash of the whole base (as the file
// system compares names) keeps it apart from every other job's; empty when
// even that does not fit.
std::string WorkBaseName(const std::string& workFolder, const std::string& baseName) {
    if (workFolder.size() + baseName.size() + kLongestWorkExtension < MAX_PATH) return baseName;
    uint32_t hash = 2166136261u;
    for (unsigned char c : PathKey(baseName)) hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof(mark), "~%08X", static_cast<unsigned>(hash));
    const size_t fixed = workFolder.size() + std::strlen(mark) + kLongestWorkExtension;
    if (fixed + 1 >= MAX_PATH) return {};
    // Cut between characters, never inside a double-byte one.
    const size_t room = MAX_PATH - 1 - fixed;
    size_t keep = 0;
    while (keep < baseName.size()) {
        const size_t next = static_cast<size_t>(CharNextA(baseName.c_str() + keep) - baseName.c_str());
        if (next > room || next == keep) break;
        keep = next;
    }
    return baseName.substr(0, keep) + mark;
}

}  // namespace

bool IsWorkFolderName(std::wstring_view name) {
    constexpr std::string_view work = kWorkFolderName;
    if (name.size() != work.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const wchar_t c = name[i];
        if ((c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c) != static_cast<wchar_t>(work[i])) return false;
    }
    return true;
}

TJobClaim::TJobClaim(Token, const std::string& folder, const std::string& baseName, std::string workBaseName,
                     UniqueKernelHandle lockedFile)
    : workFolder_(folder + kWorkFolderName + "\\"),
      workBase_(std::move(workBaseName)),
      key_(PathKey(folder + baseName)),
      locked_(std::move(lockedFile)) {
    deleteOnClose_.reset(CreateFileA((workFolder_ + workBase_ + kClaimExtension).c_str(), DELETE, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

ClaimAnswer TJobClaim::Take(const std::string& folder, const std::string& baseName,
                            std::unique_ptr<TJobClaim>& claim) {
    const std::string workFolder = folder + kWorkFolderName + "\\";
    std::string workBase = WorkBaseName(workFolder, baseName);
    if (workBase.empty()) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return ClaimAnswer::Refused;
    }
    const std::string claimPath = workFolder + workBase + kClaimExtension;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        if (!MakeWorkFolder(workFolder)) return ClaimAnswer::Refused;
        UniqueKernelHandle file(CreateFileA(claimPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_PATH_NOT_FOUND) continue;
            // A claim file that its holder is deleting cannot be opened until it is gone.
            if (error == ERROR_SHARING_VIOLATION ||
                (error == ERROR_ACCESS_DENIED && GetFileAttributesA(claimPath.c_str()) != INVALID_FILE_ATTRIBUTES))
                return ClaimAnswer::HeldElsewhere;
            SetLastError(error);
            return ClaimAnswer::Refused;
        }
        OVERLAPPED first{};
        if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
            if (GetLastError() == ERROR_LOCK_VIOLATION) return ClaimAnswer::HeldElsewhere;
            // A file system without byte-range locks cannot tell copies
            // apart; the work names still keep every output whole.
        }
        if (!IsFileAtPath(file.get(), claimPath)) continue;
        claim = std::make_unique<TJobClaim>(Token{}, folder, baseName, std::move(workBase), std::move(file));
        return ClaimAnswer::Held;
    }
    return ClaimAnswer::HeldElsewhere;
}

TJobClaim::~TJobClaim() {
    RemoveWorkFiles();
    // The claim file goes before its lock: a copy that takes the lock of a
    // file that is no longer at its path does not hold the claim.
    if (deleteOnClose_)
        deleteOnClose_.reset();
    else
        DeleteFileA((workFolder_ + workBase_ + kClaimExtension).c_str());
    locked_.reset();
    RemoveDirectoryA(workFolder_.c_str());
}

std::string TJobClaim::WorkPath(const std::string& outputPath) const {
    const std::string name = ExtractFileName(outputPath);
    const size_t dot = name.rfind('.');
    return workFolder_ + workBase_ + (dot == std::string::npos ? std::string() : name.substr(dot));
}

bool TJobClaim::Place(const std::string& workPath, const std::string& outputPath) const {
    if (!FileExists(workPath)) return false;
    if (Flush(workPath) && MoveFileExA(workPath.c_str(), outputPath.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    Discard(workPath);
    return false;
}

void TJobClaim::Discard(const std::string& workPath) const { RemoveFile(workPath); }

void TJobClaim::RemoveWorkFiles() const {
    for (const std::string& name : FileNames(workFolder_ + workBase_ + ".*")) {
        if (!SameName(ChangeFileExt(name, ""), workBase_) || SameName(name, workBase_ + kClaimExtension)) continue;
        RemoveFile(workFolder_ + name);
    }
}

void ClearLeftWork(const std::string& folder) {
    std::set<std::string> bases;
    std::vector<std::string> baseNames;
    for (const std::string& name : FileNames(folder + kWorkFolderName + "\\*")) {
        std::string base = ChangeFileExt(name, "");
        if (bases.insert(PathKey(base)).second) baseNames.push_back(std::move(base));
    }
    for (const std::string& base : baseNames) {
        std::unique_ptr<TJobClaim> claim;
        TJobClaim::Take(folder, base, claim);
    }
    RemoveDirectoryA((folder + kWorkFolderName).c_str());
}
