#include "help/HelpForm.h"

THelpDisplayForm* HelpDisplayForm = nullptr;

THelpDisplayForm::THelpDisplayForm() : TForm(TFormParams{"Halvorn Help", 764, 644}) {}
