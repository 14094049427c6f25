// Shared helpers for the tests: the modal seam's recorder, temporary folders,
// a clean registry, and bounded waits that keep the message loop running.
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "platform/ModalHost.h"
#include "support/WaitBound.h"

struct ShownMessage {
    std::string Text;
    std::string Caption;
    UINT Type = 0;
};

struct ShownExplorer {
    std::string Folder;
    std::string File;
    bool operator==(const ShownExplorer&) const = default;
};

struct ShownBrowseDialog {
    HWND Owner = nullptr;
    std::string Title;
    UINT Flags = 0;
    bool HasRoot = false;
};

// Records every message box instead of showing it and answers with Answer.
// OnShow runs while the "box" is open, as code in its message loop would.
// Browse dialogs are recorded too and answered with BrowseAnswer: a folder
// path to choose, or empty (the default) to cancel.
class RecordingModalHost : public TModalHost {
public:
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOA& info) override;
    std::vector<ShownMessage> Shown;
    int Answer = IDOK;
    std::function<void(const ShownMessage&)> OnShow;
    std::vector<std::string> Texts() const;

    void ShowInExplorer(const std::string& folder, const std::string& file) override;
    // The Explorer windows asked for.
    std::vector<ShownExplorer> Explored;

    std::vector<ShownBrowseDialog> Browsed;
    std::string BrowseAnswer;
    std::function<void(const ShownBrowseDialog&)> OnBrowse;
};

// Installs a RecordingModalHost for its lifetime.
class ScopedModalRecorder {
public:
    ScopedModalRecorder();
    ~ScopedModalRecorder();
    RecordingModalHost& operator*() { return *host_; }
    RecordingModalHost* operator->() { return host_; }
    RecordingModalHost* get() { return host_; }

private:
    RecordingModalHost* host_;
    std::unique_ptr<TModalHost> previous_;
};

// A fresh folder under the temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    // The folder's path, ending with "\".
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

void WriteTextFile(const std::string& path, const std::string& content);
std::string ReadTextFile(const std::string& path);
void MakeDirectory(const std::string& path);
void RemoveTree(const std::string& path);
// The files of this name in the claims' own folders inside the work folder
// of a folder that ends with "\": what converters write, or left half-made.
std::vector<std::string> ClaimWorkFiles(const std::string& folder, const std::string& name);

// Deletes HKCU\Software\Orvane and HKLM\SOFTWARE\Orvane, the latter in both
// registry views.
void ClearOrvaneRegistry();
// Deletes the program's activity file in the user's local application data.
void ClearActivityRecord();

// Raw registry writes, for values the program would never write itself.
void SetRegDword(HKEY root, const std::string& key, const std::string& name, DWORD value);
void SetRegString(HKEY root, const std::string& key, const std::string& name, const std::string& value,
                  DWORD type = REG_SZ);
void DeleteRegValue(HKEY root, const std::string& key, const std::string& name);
bool RegKeyExists(HKEY root, const std::string& key);
bool RegDwordValue(HKEY root, const std::string& key, const std::string& name, DWORD& value);

// A window's text, as GetWindowText gives it (up to 511 characters).
std::string TextOf(HWND window);

// Keeps the message loop running until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// A test with a clean registry, no activity record and a message recorder.
class HalvornTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<ScopedModalRecorder> recorder_;
    RecordingModalHost* messages = nullptr;
};
