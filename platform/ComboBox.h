#pragma once
#include <vector>
#include "platform/Control.h"

// A drop-down list that offers choices only.
class TComboBox : public TControl {
public:
    TComboBox(TForm& parent, const TBounds& bounds, bool visible = true);
    TNotifyEvent OnExit;
    void Command(WORD code) override;
    void ChangeDpi(const TForm& form) override;

    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    int ItemIndex() const noexcept;  // -1 when nothing is selected
    void SetItemIndex(int index);
};
