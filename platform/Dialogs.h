// Message boxes, shown through the application's modal host.
#pragma once
#include <string>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// A modal message box of the given type with the OK button alone.
void MessageDlgOk(const std::string& text, TMsgDlgType type);
// A plain modal message box with an OK button, captioned with the application title.
void ShowMessage(const std::string& text);
