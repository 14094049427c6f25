#include "app/ConvertControl.h"

void TTrayForm::ProcessFolder(std::string, const std::string&, bool, bool) {}

void TTrayForm::CollectSubFolders(const std::string&, std::vector<std::string>&) {}
