/*
 * Runs each folder look-up on a detached thread and brings its answer back through a block that
 * threads and owner share. Ask notes the folder and starts the thread; the thread stores its
 * answer under the lock and posts the message; TakeAnswers then collects what came. The round
 * number and the set of pending folders take no lock, as the threads get only a copy of the round,
 * so calls to the object belong on the owner's thread.
 */
#include "config/FolderLookups.h"
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include "platform/Files.h"

struct TFolderLookups::Shared {
    std::mutex Lock;
    HWND Window = nullptr;
    UINT Message = 0;
    // Set once the owner is gone: an answer is then dropped, not announced.
    bool Abandoned = false;
    struct Came {
        unsigned Round = 0;
        Answer Found;
    };
    std::vector<Came> Answers;
};

TFolderLookups::TFolderLookups(HWND window, UINT message) : shared_(std::make_shared<Shared>()) {
    shared_->Window = window;
    shared_->Message = message;
}

TFolderLookups::~TFolderLookups() {
    const std::lock_guard<std::mutex> lock(shared_->Lock);
    shared_->Abandoned = true;
    shared_->Answers.clear();
}

bool TFolderLookups::DefaultLookUp(const std::string& folder) { return DirectoryExists(folder); }

void TFolderLookups::NewRound() {
    ++round_;
    pending_.clear();
    const std::lock_guard<std::mutex> lock(shared_->Lock);
    shared_->Answers.clear();
}

bool TFolderLookups::Ask(const std::string& folder) {
    if (!pending_.insert(folder).second) return true;
    try {
        std::thread([shared = shared_, look = Look, folder, round = round_]() noexcept {
            // A look-up that fails tells nothing: the folder is taken as one
            // that can be reached, as before it was asked about.
            bool reachable = true;
            try {
                reachable = look(folder);
            } catch (...) {
            }
            try {
                // The post is made under the lock as well, so once the destructor has set
                // Abandoned no thread posts to the window any more.
                const std::lock_guard<std::mutex> lock(shared->Lock);
                if (shared->Abandoned) return;
                shared->Answers.push_back({round, {folder, reachable}});
                PostMessageA(shared->Window, shared->Message, 0, 0);
            } catch (...) {
            }
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // Left in the set, the folder would keep Waiting true, and a repeated Ask would return
        // true with no look-up running.
        pending_.erase(folder);
        return false;
    }
}

std::vector<TFolderLookups::Answer> TFolderLookups::TakeAnswers() {
    std::vector<Shared::Came> came;
    {
        const std::lock_guard<std::mutex> lock(shared_->Lock);
        came.swap(shared_->Answers);
    }
    std::vector<Answer> answers;
    for (auto& one : came) {
        // A look-up from before NewRound can store its answer after the list was cleared. Asked in
        // round 1 and taken in round 2, it is skipped, and the same folder asked again in round 2
        // stays pending.
        if (one.Round != round_) continue;
        pending_.erase(one.Found.Folder);
        answers.push_back(std::move(one.Found));
    }
    return answers;
}
