#include "convert/JobClaim.h"
#include <ntsecapi.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>
#include "platform/Files.h"
#include "platform/PathKey.h"

namespace {

constexpr char kClaimExtension[] = ".claim";
// The work files a claim makes: the outputs, and the side file a converter
// writes beside its output.
constexpr const char* kWorkExtensions[] = {".kpl", ".vmk", ".kpq"};
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A work folder removed by a holder that finished, or a claim file given up,
// between two steps of a take: it is tried again, a few times.
constexpr int kTakeAttempts = 4;
// A claim's mark, the name of its own folder in the work folder: hexadecimal digits.
constexpr size_t kMarkDigits = 8;
// A mark drawn again when a folder of its name lies there already.
constexpr int kMarkAttempts = 4;
// Where a holder writes its mark into the claim file: past the locked byte,
// so that every copy can read it.
constexpr DWORD kMarkOffset = 16;
// The longest base name a job's work files keep whole. Decided by the name
// alone: a claim file's name must be the same on every PC, however each
// reaches the folder (a drive letter, a long UNC path).
constexpr size_t kLongestWorkBase = 80;
// What a claim's names add to the work folder and the work base at most: the
// claim file's ".claim", or a work file's mark folder, "\\" and extension.
constexpr size_t kLongestWorkSuffix = 1 + kMarkDigits + sizeof(kClaimExtension) - 1;

struct FileIdentity {
    DWORD Volume = 0, High = 0, Low = 0;
    bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(HANDLE file, FileIdentity& identity, BY_HANDLE_FILE_INFORMATION* info = nullptr) {
    BY_HANDLE_FILE_INFORMATION found{};
    if (!GetFileInformationByHandle(file, &found)) return false;
    identity = {found.dwVolumeSerialNumber, found.nFileIndexHigh, found.nFileIndexLow};
    if (info) *info = found;
    return true;
}

// A link of any kind (junction, symbolic link, mount point) is a reparse point.
bool IsPlainFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Opens what lies at a name in the work folder, never what a link there leads to.
UniqueKernelHandle OpenUnfollowed(const std::string& path, DWORD access, DWORD share, DWORD creation,
                                  DWORD flags = 0) {
    return UniqueKernelHandle(CreateFileA(path.c_str(), access, share, nullptr, creation,
                                          flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// A plain file with this one name: no link, no folder, and no other name of
// the same file (a hard link) that a write or a removal would reach.
bool IsPlainFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
           info.nNumberOfLinks == 1;
}

enum class WorkFolderState {
    Missing,
    Plain,
    NotPlain,  // a link, or a file: nothing in it or behind it is touched
    Busy,      // being removed by another holder: held elsewhere for now
    Failed,    // the system's reason in GetLastError
};

// What the folder's listing says lies at the work folder's name.
WorkFolderState ListedFolder(const std::string& path) {
    WIN32_FIND_DATAA data;
    const UniqueFind found(FindFirstFileA(path.c_str(), &data));
    if (!found) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return WorkFolderState::Missing;
        SetLastError(error);
        return WorkFolderState::Failed;
    }
    if (IsPlainFolder(data.dwFileAttributes)) return WorkFolderState::Plain;
    SetLastError((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kWorkFolderNotPlain : ERROR_DIRECTORY);
    return WorkFolderState::NotPlain;
}

// Opens the work folder itself, never what a link in its place leads to, and
// checks again by the handle that what is open is a plain folder, and the
// very folder that its path leads to. Opened without leave to delete, it can
// be neither removed nor renamed while the handle is open, so no link is put
// in its place meanwhile.
WorkFolderState OpenPlainFolder(const std::string& path, UniqueKernelHandle& folder, DWORD access = 0) {
    folder = OpenUnfollowed(path, access | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!folder) {
        const DWORD error = GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return WorkFolderState::Missing;
        // Being removed (its delete pending, or another copy's removal under
        // way): the folder is there and can hold a work folder.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return WorkFolderState::Busy;
        default: SetLastError(error); return WorkFolderState::Failed;
        }
    }
    FileIdentity opened, reached;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!IdentityOf(folder.get(), opened, &info)) return WorkFolderState::Failed;
    if (!IsPlainFolder(info.dwFileAttributes)) {
        folder.reset();
        SetLastError((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kWorkFolderNotPlain : ERROR_DIRECTORY);
        return WorkFolderState::NotPlain;
    }
    const UniqueKernelHandle followed(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!followed || !IdentityOf(followed.get(), reached) || !(reached == opened)) {
        folder.reset();
        SetLastError(kWorkFolderNotPlain);
        return WorkFolderState::NotPlain;
    }
    return WorkFolderState::Plain;
}

// Removes a folder of ours (the work folder, a claim's folder) once it is
// empty and no holder has it open: the folder that was checked, by its
// handle, never a link in its place.
void RemovePlainFolder(const std::string& path) {
    const UniqueKernelHandle folder = OpenUnfollowed(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder || !GetFileInformationByHandle(folder.get(), &info) || !IsPlainFolder(info.dwFileAttributes)) return;
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(folder.get(), FileDispositionInfo, &remove, sizeof(remove));
}

// Removes a file this program made: a plain file only, never a link's target
// nor another name of the same file. A converter may leave its output
// read-only; the work file is ours all the same.
bool RemoveFile(const std::string& path) {
    const UniqueKernelHandle file =
        OpenUnfollowed(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, OPEN_EXISTING);
    if (!file) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        FILE_BASIC_INFO basic{};
        const DWORD rest = info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
        basic.FileAttributes = rest ? rest : FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof(basic));
    }
    FILE_DISPOSITION_INFO remove{TRUE};
    return SetFileInformationByHandle(file.get(), FileDispositionInfo, &remove, sizeof(remove)) != FALSE;
}

// Writes what the system still holds of a plain file to the disk.
bool Flush(const std::string& path) {
    UniqueKernelHandle file = OpenUnfollowed(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    if (file) return IsPlainFile(file.get()) && FlushFileBuffers(file.get()) != FALSE;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    file = OpenUnfollowed(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    const bool flushed = file && IsPlainFile(file.get()) && FlushFileBuffers(file.get());
    file.reset();
    SetFileAttributesA(path.c_str(), attributes);
    return flushed;
}

// Whether the open file is the one that lies at the path now: a claim file
// given up (deleted) while this copy waited for its lock is no claim.
bool IsFileAtPath(HANDLE file, const std::string& path) {
    FileIdentity held, there;
    if (!IdentityOf(file, held)) return false;
    const UniqueKernelHandle atPath = OpenUnfollowed(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING);
    return atPath && IdentityOf(atPath.get(), there) && held == there;
}

// The names of the files in a folder.
std::vector<std::string> FileNames(const std::string& pattern) {
    std::vector<std::string> names;
    ForEachFile(pattern, faHidden | faSysFile | faReadOnly | faArchive, [&](const TSearchRec& found) {
        if (!(found.Attr & faDirectory)) names.push_back(found.Name);
    });
    return names;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                  b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool IsWorkFileExtension(std::string_view extension) {
    for (const char* kind : kWorkExtensions)
        if (SameName(extension, kind)) return true;
    return false;
}

bool IsMark(std::string_view text) {
    if (text.size() != kMarkDigits) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The work base of a file this program makes in the work folder: a claim
// file, or one of the names earlier versions gave work files there (the base
// and an output's extension). Empty for every other name: such a file is not
// ours. A claim's work files lie in a folder of the claim's own.
std::string OwnWorkBase(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    const std::string_view extension = std::string_view(name).substr(dot);
    std::string base = name.substr(0, dot);
    if (SameName(extension, kClaimExtension)) return base;
    return IsWorkFileExtension(extension) ? base : std::string();
}

// The mark a holder wrote into its claim file; empty where none can be read.
std::string ReadMark(HANDLE claimFile) {
    std::string mark(kMarkDigits, '\0');
    OVERLAPPED at{};
    at.Offset = kMarkOffset;
    DWORD read = 0;
    if (!ReadFile(claimFile, mark.data(), static_cast<DWORD>(mark.size()), &read, &at) || read != mark.size() ||
        !IsMark(mark))
        return {};
    return mark;
}

bool WriteMark(HANDLE claimFile, const std::string& mark) {
    OVERLAPPED at{};
    at.Offset = kMarkOffset;
    DWORD written = 0;
    if (WriteFile(claimFile, mark.data(), static_cast<DWORD>(mark.size()), &written, &at) && written == mark.size())
        return true;
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
    return false;
}

// A mark no other claim has: drawn from the system's random source.
std::string NewMark() {
    uint32_t value = 0;
    if (!RtlGenRandom(&value, sizeof(value))) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        value = static_cast<uint32_t>(now.QuadPart) ^ (GetCurrentProcessId() << 16) ^ GetTickCount();
    }
    char mark[kMarkDigits + 1];
    std::snprintf(mark, sizeof(mark), "%08X", static_cast<unsigned>(value));
    return mark;
}

// The name a job's claim and work files take in the work folder: the job's
// base name, so that the converter sees the name it always saw. A long name
// is cut, and a hash of the whole name (as the file system compares names)
// keeps it apart from every other job's. Only the name decides, never the
// path of the folder, which differs from PC to PC.
std::string WorkBaseName(const std::string& baseName) {
    if (baseName.size() <= kLongestWorkBase) return baseName;
    uint32_t hash = 2166136261u;
    for (unsigned char c : PathKey(baseName)) hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof(mark), "~%08X", static_cast<unsigned>(hash));
    // Cut between characters, never inside a double-byte one.
    const size_t room = kLongestWorkBase - std::strlen(mark);
    size_t keep = 0;
    while (keep < baseName.size()) {
        const size_t next = static_cast<size_t>(CharNextA(baseName.c_str() + keep) - baseName.c_str());
        if (next > room || next == keep) break;
        keep = next;
    }
    return baseName.substr(0, keep) + mark;
}

std::string WithoutDelimiter(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

// A file name in the system's code page; empty for one that has no exact
// spelling there, which this program never makes.
std::string NarrowName(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return {};
    std::string name(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, name.data(), bytes, nullptr, &lossy);
    return lossy ? std::string() : name;
}

// Makes the folder of a new claim's own in the work folder, named by its
// mark: a folder that did not lie there before, checked and held open so
// that nothing takes its place while the claim lasts. False with
// ERROR_ALREADY_EXISTS when something of that name lies there.
bool MakeClaimFolder(const std::string& path, UniqueKernelHandle& folder) {
    if (!CreateDirectoryA(path.c_str(), nullptr)) return false;
    if (OpenPlainFolder(path, folder) == WorkFolderState::Plain) return true;
    const DWORD error = GetLastError();
    RemovePlainFolder(path);
    SetLastError(error == ERROR_SUCCESS ? kWorkFolderNotPlain : error);
    return false;
}

// Clears the folder of a claim whose holder has gone: the work files of the
// output kinds in it, then the folder once it is empty. Only a plain folder,
// by the listing and again by the handle, which is held without leave to
// delete or rename it while its files are read and removed; a live holder's
// folder, open without that leave, is refused to it.
void ClearClaimFolder(const std::string& path) {
    if (ListedFolder(path) != WorkFolderState::Plain) return;
    UniqueKernelHandle folder;
    if (OpenPlainFolder(path, folder, DELETE) != WorkFolderState::Plain) return;
    std::vector<std::string> work;
    alignas(8) unsigned char buffer[4096];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(folder.get(), kind, buffer, sizeof(buffer))) {
        kind = FileIdBothDirectoryInfo;
        for (size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
            const std::wstring wide(entry->FileName, entry->FileNameLength / sizeof(WCHAR));
            if (!(entry->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
                const std::string name = NarrowName(wide);
                const size_t dot = name.rfind('.');
                if (!name.empty() && dot != std::string::npos && dot > 0 &&
                    IsWorkFileExtension(std::string_view(name).substr(dot)))
                    work.push_back(name);
            }
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    for (const std::string& name : work) RemoveFile(path + "\\" + name);
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(folder.get(), FileDispositionInfo, &remove, sizeof(remove));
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
                     std::string mark, UniqueKernelHandle workFolder, UniqueKernelHandle claimFolder,
                     UniqueKernelHandle lockedFile)
    : workFolder_(folder + kWorkFolderName + "\\"),
      workBase_(std::move(workBaseName)),
      mark_(std::move(mark)),
      key_(PathKey(folder + baseName)),
      workFolderHandle_(std::move(workFolder)),
      claimFolderHandle_(std::move(claimFolder)),
      locked_(std::move(lockedFile)) {
    deleteOnClose_ = OpenUnfollowed(workFolder_ + workBase_ + kClaimExtension, DELETE, kShareAll, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE);
}

ClaimAnswer TJobClaim::Take(const std::string& folder, const std::string& baseName,
                            std::unique_ptr<TJobClaim>& claim) {
    return TakeWorkBase(folder, baseName, WorkBaseName(baseName), claim, LockFileEx);
}

ClaimAnswer TJobClaim::TakeWorkBase(const std::string& folder, const std::string& baseName, std::string workBase,
                                    std::unique_ptr<TJobClaim>& claim, LockCall lock, std::string* holdersMark) {
    const std::string workFolder = folder + kWorkFolderName + "\\";
    // A folder whose path leaves no room for the work files' names.
    if (workFolder.size() + workBase.size() + kLongestWorkSuffix >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return ClaimAnswer::Refused;
    }
    const std::string workFolderPath = WithoutDelimiter(workFolder);
    const std::string claimPath = workFolder + workBase + kClaimExtension;
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        switch (ListedFolder(workFolderPath)) {
        case WorkFolderState::Plain: break;
        case WorkFolderState::Missing:
            if (CreateDirectoryA(workFolderPath.c_str(), nullptr)) {
                SetFileAttributesA(workFolderPath.c_str(), FILE_ATTRIBUTE_HIDDEN);
                break;
            }
            {
                const DWORD error = GetLastError();
                // Made by another copy meanwhile: looked at afresh.
                if (error == ERROR_ALREADY_EXISTS) continue;
                // One that is being removed cannot be made again until it is gone.
                if (error == ERROR_ACCESS_DENIED && ListedFolder(workFolderPath) != WorkFolderState::Missing)
                    return ClaimAnswer::HeldElsewhere;
                SetLastError(error);
            }
            return ClaimAnswer::Refused;
        case WorkFolderState::NotPlain:
        case WorkFolderState::Failed: return ClaimAnswer::Refused;
        case WorkFolderState::Busy: return ClaimAnswer::HeldElsewhere;
        }
        UniqueKernelHandle workFolderHandle;
        switch (OpenPlainFolder(workFolderPath, workFolderHandle)) {
        case WorkFolderState::Plain: break;
        case WorkFolderState::Missing: continue;
        case WorkFolderState::Busy: return ClaimAnswer::HeldElsewhere;
        case WorkFolderState::NotPlain:
        case WorkFolderState::Failed: return ClaimAnswer::Refused;
        }
        UniqueKernelHandle file = OpenUnfollowed(claimPath, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS,
                                                 FILE_ATTRIBUTE_HIDDEN);
        if (!file) {
            const DWORD error = GetLastError();
            if (error == ERROR_PATH_NOT_FOUND) continue;
            // A claim file that its holder is deleting cannot be opened until
            // it is gone; the system answers that as a refused access.
            if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) return ClaimAnswer::HeldElsewhere;
            SetLastError(error);
            return ClaimAnswer::Refused;
        }
        // Whatever lies at the claim's name and is no plain file of its own
        // was not made by this program: the job is left alone.
        if (!IsPlainFile(file.get())) return ClaimAnswer::HeldElsewhere;
        OVERLAPPED first{};
        if (!lock(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
            const DWORD error = GetLastError();
            if (error == ERROR_LOCK_VIOLATION) {
                if (holdersMark) *holdersMark = ReadMark(file.get());
                return ClaimAnswer::HeldElsewhere;
            }
            // A lock that failed otherwise (a network error, a file system
            // without locks) tells nothing of other copies: no claim.
            SetLastError(error);
            return ClaimAnswer::Refused;
        }
        if (!IsFileAtPath(file.get(), claimPath)) continue;
        // The mark tells a holder that lost its lock unawares that another
        // copy has taken the job over since, and names the claim's own
        // folder: written first, so that every copy that finds the folder
        // finds its mark in a claim file while the holder lives.
        for (int draw = 0; draw < kMarkAttempts; ++draw) {
            std::string mark = NewMark();
            if (!WriteMark(file.get(), mark)) return ClaimAnswer::Refused;
            UniqueKernelHandle claimFolder;
            if (!MakeClaimFolder(workFolder + mark, claimFolder)) {
                if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
                return ClaimAnswer::Refused;
            }
            claim = std::make_unique<TJobClaim>(Token{}, folder, baseName, std::move(workBase), std::move(mark),
                                                std::move(workFolderHandle), std::move(claimFolder),
                                                std::move(file));
            return ClaimAnswer::Held;
        }
        SetLastError(ERROR_ALREADY_EXISTS);
        return ClaimAnswer::Refused;
    }
    return ClaimAnswer::HeldElsewhere;
}

TJobClaim::~TJobClaim() {
    for (const char* kind : kWorkExtensions) RemoveFile(ClaimFolder() + workBase_ + kind);
    claimFolderHandle_.reset();
    RemovePlainFolder(WithoutDelimiter(ClaimFolder()));
    // The claim file goes before its lock: a copy that takes the lock of a
    // file that is no longer at its path does not hold the claim.
    deleteOnClose_.reset();
    locked_.reset();
    workFolderHandle_.reset();
    RemovePlainFolder(WithoutDelimiter(workFolder_));
}

std::string TJobClaim::WorkPath(const std::string& outputPath) const {
    const std::string name = ExtractFileName(outputPath);
    const size_t dot = name.rfind('.');
    return ClaimFolder() + workBase_ + (dot == std::string::npos ? std::string() : name.substr(dot));
}

std::string TJobClaim::ClaimFolder() const { return workFolder_ + mark_ + "\\"; }

bool TJobClaim::Holds() const {
    // A lock this copy holds refuses a second one, also to its own handle;
    // one that the system has dropped does not. A handle whose session is
    // gone fails otherwise.
    OVERLAPPED first{};
    if (LockFileEx(locked_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first)) {
        UnlockFileEx(locked_.get(), 0, 1, 0, &first);
        return false;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
    return IsFileAtPath(locked_.get(), workFolder_ + workBase_ + kClaimExtension) && ReadMark(locked_.get()) == mark_;
}

bool TJobClaim::Place(const std::string& workPath, const std::string& outputPath) const {
    if (!FileExists(workPath)) return false;
    // A claim lost meanwhile: another copy may be making the same output.
    if (Holds() && Flush(workPath) && MoveFileExA(workPath.c_str(), outputPath.c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    Discard(workPath);
    return false;
}

void TJobClaim::Discard(const std::string& workPath) const { RemoveFile(workPath); }

void ClearLeftWork(const std::string& folder) {
    const std::string workFolderPath = folder + kWorkFolderName;
    if (ListedFolder(workFolderPath) != WorkFolderState::Plain) return;
    UniqueKernelHandle workFolder;
    if (OpenPlainFolder(workFolderPath, workFolder) != WorkFolderState::Plain) return;
    // The claims' folders first: a holder writes its mark into its claim
    // file before it makes its folder, so every folder listed here belongs
    // to a claim file that the listing below finds, as long as it lives.
    std::map<std::string, std::string> claimFolders;
    ForEachFile(workFolderPath + "\\*", faHidden | faSysFile | faReadOnly | faArchive | faDirectory,
                [&](const TSearchRec& found) {
                    if ((found.Attr & faDirectory) && IsMark(found.Name))
                        claimFolders.emplace(PathKey(found.Name), found.Name);
                });
    // The names of each job's claim and work files, by work base.
    std::map<std::string, std::vector<std::string>> left;
    std::map<std::string, std::string> baseOf;
    for (std::string& name : FileNames(workFolderPath + "\\*")) {
        std::string base = OwnWorkBase(name);
        if (base.empty()) continue;
        const std::string key = PathKey(base);
        baseOf.emplace(key, std::move(base));
        left[key].push_back(std::move(name));
    }
    // A folder is a live holder's while its mark is in a claim file whose
    // lock is held; one whose holder's mark cannot be read may be anyone's.
    bool everyHolderKnown = true;
    for (const auto& [key, names] : left) {
        std::unique_ptr<TJobClaim> claim;
        std::string holdersMark;
        if (TJobClaim::TakeWorkBase(folder, baseOf[key], baseOf[key], claim, LockFileEx, &holdersMark) !=
            ClaimAnswer::Held) {
            if (holdersMark.empty()) everyHolderKnown = false;
            else claimFolders.erase(PathKey(holdersMark));
            continue;
        }
        for (const std::string& name : names)
            if (!SameName(OwnWorkBase(name) + kClaimExtension, name)) RemoveFile(workFolderPath + "\\" + name);
    }
    if (everyHolderKnown)
        for (const auto& [key, name] : claimFolders) ClearClaimFolder(workFolderPath + "\\" + name);
    workFolder.reset();
    RemovePlainFolder(workFolderPath);
}
