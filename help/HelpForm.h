// The help window: a fixed, formatted text built once at creation, shown
// without being modal and only hidden when closed.
#pragma once
#include <string>
#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/RichEdit.h"

class THelpDisplayForm : public TForm {
public:
    THelpDisplayForm();

    TRichEdit reHelpText;
    TButton btnClose;

    void btnCloseClick();

protected:
    void FormCreate() override;

private:
    void Plain(const std::string& text);
    void Bold(const std::string& text);
    void LineBreak();
    void BeginBullets();
    void EndBullets();
};

extern THelpDisplayForm* HelpDisplayForm;
