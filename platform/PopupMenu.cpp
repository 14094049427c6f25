/*
 * Holds a list of menu items and turns it into a system menu each time it is popped up. Add
 * numbers the items, BuildMenu copies their present state into a fresh menu, and Popup matches the
 * number the system returns with an item and clicks it. Check marks and enabling live in the
 * items, so changes appear at the next popup.
 */
#include "platform/PopupMenu.h"
#include <algorithm>
#include <cctype>
#include "platform/Application.h"
#include "platform/CodePage.h"

void TMenuItem::Click() {
    // Toggled first, so the handler already sees the new state.
    if (AutoCheck) checked_ = !checked_;
    if (OnClick) Application().Guard(OnClick);
}

TMenuItem& TPopupMenu::Add(const std::string& caption) {
    // Numbers start at 1, since TrackPopupMenu returns 0 when nothing is chosen.
    items_.push_back(std::make_unique<TMenuItem>(caption, static_cast<UINT>(items_.size() + 1)));
    return *items_.back();
}

namespace {
std::string Normalised(const std::string& caption) {
    std::string text;
    for (char c : caption)
        if (c != '&') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

TMenuItem* TPopupMenu::Find(const std::string& caption) const {
    const std::string wanted = Normalised(caption);
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return Normalised(item->Caption()) == wanted; });
    return it == items_.end() ? nullptr : it->get();
}

UniqueMenu TPopupMenu::BuildMenu() const {
    UniqueMenu menu(CreatePopupMenu());
    for (const auto& item : items_) {
        const std::wstring wide = Widen(item->Caption(), CP_UTF8);
        AppendMenuW(menu.get(),
                    MF_STRING | (item->Checked() ? MF_CHECKED : MF_UNCHECKED) | (item->Enabled ? MF_ENABLED : MF_GRAYED),
                    item->Command(), wide.c_str());
    }
    return menu;
}

void TPopupMenu::Popup(HWND owner, int x, int y) {
    UniqueMenu menu = BuildMenu();
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                                   x, y, 0, owner, nullptr));
    if (chosen == 0) return;
    for (const auto& item : items_)
        if (item->Command() == chosen) {
            item->Click();
            // The handler may have added items, so the loop must not go on.
            return;
        }
}
