#include <gtest/gtest.h>
#include "platform/Application.h"

namespace {
// A message box or dialog that no test expected would wait for a user who never comes,
// and an Explorer window would stay open: record it as a failure and answer it instead.
class UnexpectedModalHost : public TModalHost {
public:
    int ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT) override {
        ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
        return IDOK;
    }
    PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOA& info) override {
        ADD_FAILURE() << "unexpected folder dialog \"" << (info.lpszTitle ? info.lpszTitle : "") << "\"";
        return nullptr;
    }
    void ShowInExplorer(const std::string& folder, const std::string& file) override {
        ADD_FAILURE() << "unexpected Explorer window on \"" << folder << file << "\"";
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Application().Initialize(GetModuleHandleA(nullptr));
    Application().SetModalHost(std::make_unique<UnexpectedModalHost>());
    return RUN_ALL_TESTS();
}
