// The order in which Close writes the folder table over the entries in the
// settings store, so that no entry is lost on the way: whatever step fails,
// every entry is still complete in some sub-key (at worst twice), and only
// when every write has succeeded are the leftovers removed.
#pragma once
#include <string>
#include <vector>

struct TEntryWrite {
    int Row = 0;      // the table row whose values are written
    std::string Key;  // the sub-key they go to, created or reused
};

struct TEntrySavePlan {
    std::vector<TEntryWrite> Writes;    // in this order
    std::vector<std::string> Removals;  // once every write has succeeded
};

// rows: the table rows that hold a folder, in ascending order.
// loadedByRow: the sub-key loaded into each row, index 0 for row 1; empty
// for a row that no sub-key filled.
// owned: the sub-keys the window may overwrite or remove: those it loaded
// and those an earlier, failed save of the same showing wrote.
// existing: every sub-key the store holds now.
// A row goes to "Folder" + its row number, unless a sub-key that the window
// does not own has that name; it then goes to the first free "Folder" + a
// number above the table's. A write never lands on a loaded sub-key whose
// row has not been written yet; where rows swap places in a ring, one of
// them is first copied to a free sub-key that is removed at the end.
TEntrySavePlan PlanEntrySave(const std::vector<int>& rows, const std::vector<std::string>& loadedByRow,
                             const std::vector<std::string>& owned, const std::vector<std::string>& existing);
