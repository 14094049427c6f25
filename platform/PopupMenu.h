// TPopupMenu: a shortcut menu of items with captions, check marks and click
// events. Captions are the program's own texts in UTF-8, so that they may
// hold what the user's code page lacks (an ellipsis).
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <vector>
#include "platform/Control.h"
#include "platform/Handles.h"

class TMenuItem {
public:
    TMenuItem(std::string caption, UINT command) : caption_(std::move(caption)), command_(command) {}
    const std::string& Caption() const noexcept { return caption_; }
    UINT Command() const noexcept { return command_; }
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool checked) noexcept { checked_ = checked; }
    // A disabled item is shown greyed and cannot be chosen.
    bool Enabled = true;
    // Each click toggles the check mark.
    bool AutoCheck = false;
    TNotifyEvent OnClick;
    // What choosing the item does.
    void Click();

private:
    std::string caption_;
    UINT command_;
    bool checked_ = false;
};

class TPopupMenu {
public:
    TMenuItem& Add(const std::string& caption);
    const std::vector<std::unique_ptr<TMenuItem>>& Items() const noexcept { return items_; }
    // The first item whose caption matches, ignoring letter case and "&" marks.
    TMenuItem* Find(const std::string& caption) const;
    // Shows the menu at a screen position, owned by the given window, and
    // carries out the chosen item once the menu has closed.
    void Popup(HWND owner, int x, int y);
    // The menu as the system shows it (built anew for every popup).
    UniqueMenu BuildMenu() const;

private:
    std::vector<std::unique_ptr<TMenuItem>> items_;
};
