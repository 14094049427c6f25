/*
 * Turns a message type into an icon and a caption and hands both to the application's
 * ShowModalMessage. Both calls offer an OK button alone and return no answer. Custom messages have
 * neither icon nor caption of their own.
 */
#include "platform/Dialogs.h"
#include "platform/Application.h"

namespace {

UINT IconFor(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return MB_ICONWARNING;
    case TMsgDlgType::mtError: return MB_ICONERROR;
    case TMsgDlgType::mtInformation: return MB_ICONINFORMATION;
    case TMsgDlgType::mtConfirmation: return MB_ICONQUESTION;
    case TMsgDlgType::mtCustom: break;
    }
    // No icon flag: the box shows text alone.
    return 0;
}

const char* CaptionFor(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    case TMsgDlgType::mtCustom: break;
    }
    // Null tells MessageDlgOk to use the application's title.
    return nullptr;
}

}  // namespace

void MessageDlgOk(const std::string& text, TMsgDlgType type) {
    auto& app = Application();
    const char* caption = CaptionFor(type);
    // The test also keeps a null pointer from being turned into a std::string.
    app.ShowModalMessage(text, caption ? caption : app.Title, MB_OK | IconFor(type));
}

void ShowMessage(const std::string& text) {
    auto& app = Application();
    app.ShowModalMessage(text, app.Title, MB_OK);
}
