// The "Recent activity" window: what the program did, newest first, one row
// per event, following the record while it is open. A double-click or Enter
// on a row shows its file in Explorer (its folder when the file is gone);
// "Copy" and Ctrl+C put the selected rows on the clipboard as text. The
// window can be sized; it is laid out for its monitor's DPI.
#pragma once
#include <deque>
#include <string>
#include "app/activity/ActivityRecord.h"
#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/Form.h"
#include "platform/ListView.h"

enum ActivityColumn { acTime = 0, acWhat = 1, acFile = 2, acFolder = 3 };

class TActivityForm : public TForm {
public:
    explicit TActivityForm(TActivityRecord& record);
    ~TActivityForm() override;

    TListView lvEvents;
    TCheckBox chkProblemsOnly;
    TButton btnCopy;
    TButton btnClose;

    // The event a row shows.
    const ActivityEvent& RowEvent(int row) const { return shown_.at(static_cast<size_t>(row)); }
    // The selected rows as text, one line each, top to bottom.
    std::string SelectedRowsText() const;

    void lvEventsActivate(int row);
    void lvEventsKeyDown(WORD key);
    void chkProblemsOnlyClick();
    void btnCopyClick();
    void btnCloseClick();

protected:
    void FormShow() override;
    bool FormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Lists the record's events anew, as the filter has it.
    void Fill();
    void EventAdded(const ActivityEvent& event);
    bool Shows(const ActivityEvent& event) const;
    void Layout();
    void ShowSelectionState();

    TActivityRecord& record_;
    // The events of the rows, top to bottom.
    std::deque<ActivityEvent> shown_;
};
