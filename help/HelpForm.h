// The help window: a fixed, formatted text built once at creation.
#pragma once
#include "platform/Form.h"

class THelpDisplayForm : public TForm {
public:
    THelpDisplayForm();
};

extern THelpDisplayForm* HelpDisplayForm;
