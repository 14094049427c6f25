/*
 * Gives a test a known starting state and keeps dialogs from blocking it. HalvornTest ties the
 * parts together: SetUp clears the registry and the activity record and then installs the
 * recorder, which stands in as the application's modal host until TearDown. Code that asks for a
 * message box, a folder dialog or an Explorer window meanwhile leaves an entry in a list, and the
 * first two get a prepared answer. The helpers that write files and registry values report no
 * failure, so a test notices one only by reading back.
 */
#include "support/TestSupport.h"
#include <algorithm>
#include <fstream>
#include <sstream>
#include "app/activity/ActivityRecord.h"
#include "platform/Application.h"
#include "platform/Handles.h"

int RecordingModalHost::ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    Shown.push_back({text, caption, type});
    // The entry is stored before the callback runs, so the callback finds it in Shown; Answer is
    // read afterwards, so the callback can still change it.
    if (OnShow) OnShow(Shown.back());
    return Answer;
}

PIDLIST_ABSOLUTE RecordingModalHost::BrowseForFolder(BROWSEINFOA& info) {
    Browsed.push_back({info.hwndOwner, info.lpszTitle ? info.lpszTitle : "", info.ulFlags, info.pidlRoot != nullptr});
    if (OnBrowse) OnBrowse(Browsed.back());
    if (BrowseAnswer.empty()) return nullptr;
    // With -1 as the source length, the count includes the terminating null, so the string's size
    // is one more than the path's characters.
    const int length = MultiByteToWideChar(CP_ACP, 0, BrowseAnswer.c_str(), -1, nullptr, 0);
    std::wstring path(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, BrowseAnswer.c_str(), -1, path.data(), length);
    PIDLIST_ABSOLUTE chosen = nullptr;
    // A path the shell cannot resolve, such as a folder that does not exist, ends like a cancelled
    // dialog.
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &chosen, 0, nullptr))) return nullptr;
    return chosen;
}

void RecordingModalHost::ShowInExplorer(const std::string& folder, const std::string& file) {
    Explored.push_back({folder, file});
}

ScopedModalRecorder::ScopedModalRecorder() {
    auto host = std::make_unique<RecordingModalHost>();
    // The raw pointer is taken before ownership moves to the application; it is for use only while
    // this host stays installed.
    host_ = host.get();
    previous_ = Application().SetModalHost(std::move(host));
}

ScopedModalRecorder::~ScopedModalRecorder() { Application().SetModalHost(std::move(previous_)); }

std::vector<std::string> RecordingModalHost::Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : Shown) texts.push_back(shown.Text);
    return texts;
}

TempDir::TempDir() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    static unsigned counter = 0;
    for (;;) {
        path_ = std::string(base) + "halvorn-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount()) + "-" + std::to_string(++counter) + "\\";
        // A name that is already taken makes the creation fail, and the next round tries again
        // with a higher counter.
        if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TextOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

void WriteTextFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A file that is missing or cannot be opened gives an empty string, just as an empty file
    // does, so callers cannot tell them apart.
    content << in.rdbuf();
    return content.str();
}

void MakeDirectory(const std::string& path) { CreateDirectoryA(path.c_str(), nullptr); }

std::vector<std::string> ClaimWorkFiles(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    const std::string workFolder = folder + ".halvorn\\";
    WIN32_FIND_DATAA data;
    UniqueFind find(FindFirstFileA((workFolder + "*").c_str(), &data));
    if (!find) return found;
    do {
        const std::string claimFolder = data.cFileName;
        // Only real subfolders are searched; files lying directly in the work folder are passed
        // over.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || claimFolder == "." || claimFolder == "..") continue;
        const std::string path = workFolder + claimFolder + "\\" + name;
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) found.push_back(path);
    } while (FindNextFileA(find.get(), &data));
    return found;
}

void RemoveTree(const std::string& path) {
    std::string folder = path;
    // The search pattern and the child paths add their own backslash, so "C:\t\" and "C:\t" are
    // treated alike.
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    WIN32_FIND_DATAA data;
    UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &data));
    if (find) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            // A name the ANSI search cannot give as it is (made on the Unix
            // side) is reached through its short alias.
            if (name.find_first_of("\"*?<>|:") != std::string::npos && data.cAlternateFileName[0] != '\0')
                name = data.cAlternateFileName;
            std::string full = folder + "\\" + name;
            // A read-only attribute would make the deletion below fail, so it is cleared first.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL | (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
            // A linked folder goes as the link alone: what it leads to is not ours.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                // RemoveDirectory takes away a directory link without entering it; DeleteFile is
                // the second try for a link it refuses.
                if (!RemoveDirectoryA(full.c_str())) DeleteFileA(full.c_str());
            } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(find.get(), &data));
    }
    // An open search handle keeps the folder in use, so it must be closed before the folder itself
    // can be removed.
    find.reset();
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryA(folder.c_str());
}

void ClearOrvaneRegistry() {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvane");
    // In both registry views: a test may write into the other one.
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY software = nullptr;
        // Opening with full access fails without administrator rights; that view is then left as
        // it is.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | view, &software) != ERROR_SUCCESS)
            continue;
        const UniqueHKey owner(software);
        RegDeleteTreeA(software, "Orvane");
    }
}

void ClearActivityRecord() {
    const std::wstring path = ActivityFilePath();
    if (!path.empty()) DeleteFileW(path.c_str());
}

namespace {
UniqueHKey CreateKey(HKEY root, const std::string& key) {
    HKEY opened = nullptr;
    // Opens the key if it exists and creates it, with missing parents, if not.
    RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr);
    return UniqueHKey(opened);
}
}  // namespace

void SetRegDword(HKEY root, const std::string& key, const std::string& name, DWORD value) {
    auto k = CreateKey(root, key);
    RegSetValueExA(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void SetRegString(HKEY root, const std::string& key, const std::string& name, const std::string& value, DWORD type) {
    auto k = CreateKey(root, key);
    // An empty name addresses the key's default value. The size counts the terminating null, so
    // "abc" is written as 4 bytes.
    RegSetValueExA(k.get(), name.empty() ? nullptr : name.c_str(), 0, type,
                   reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
}

void DeleteRegValue(HKEY root, const std::string& key, const std::string& name) {
    // CreateKey is used here too, so a key that was missing exists, empty, after this call.
    auto k = CreateKey(root, key);
    RegDeleteValueA(k.get(), name.c_str());
}

bool RegKeyExists(HKEY root, const std::string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

bool RegDwordValue(HKEY root, const std::string& key, const std::string& name, DWORD& value) {
    DWORD size = sizeof(value), type = 0;
    // Data longer than 4 bytes makes the call fail. Shorter or equal data of another type, say 4
    // bytes of REG_BINARY, is read but rejected by the type check, so value is meaningful only
    // when the result is true.
    return RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_ANY, &type, &value, &size) == ERROR_SUCCESS &&
           type == REG_DWORD;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + WaitBound(timeoutMs);
    for (;;) {
        Application().ProcessMessages();
        // Checked before the deadline, so the condition is tried at least once even with a timeout
        // of 0.
        if (condition()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // A new message ends the wait early. The cap of 20 ms is for conditions that change
        // without one, such as a file appearing; with 7 ms left, it waits 7.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)),
                                  QS_ALLINPUT);
    }
}

void HalvornTest::SetUp() {
    ClearOrvaneRegistry();
    ClearActivityRecord();
    recorder_ = std::make_unique<ScopedModalRecorder>();
    messages = recorder_->get();
}

void HalvornTest::TearDown() {
    // The forms go while the recorder is still installed, so a box shown during their destruction
    // is recorded rather than opened.
    Application().DestroyForms();
    // The pointer leads into the recorder's host and is cleared before the recorder gives that
    // host up.
    messages = nullptr;
    recorder_.reset();
    ClearOrvaneRegistry();
    ClearActivityRecord();
}
