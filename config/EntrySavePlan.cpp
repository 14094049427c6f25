/*
 * Chooses a sub-key for each table row and orders the writes so that none overwrites values
 * another row still needs. Each row first gets a target name, then the writes are lined up, and
 * last come the removals. Names are compared by their upper-case keys throughout.
 */
#include "config/EntrySavePlan.h"
#include <windows.h>
#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr int kRowsInTable = 10;

// Sub-key names compare without regard to letter case, as the registry does.
std::string NameKey(const std::string& name) {
    std::string key = name;
    if (!key.empty()) CharUpperBuffA(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

std::set<std::string> NameKeys(const std::vector<std::string>& names) {
    std::set<std::string> keys;
    for (const auto& name : names) keys.insert(NameKey(name));
    return keys;
}

std::string EntryName(int number) { return "Folder" + std::to_string(number); }

}  // namespace

TEntrySavePlan PlanEntrySave(const std::vector<int>& rows, const std::vector<std::string>& loadedByRow,
                             const std::vector<std::string>& owned, const std::vector<std::string>& existing) {
    const std::set<std::string> ownedKeys = NameKeys(owned);
    const std::set<std::string> existingKeys = NameKeys(existing);
    std::set<std::string> used;
    // Spare names start at Folder11, past the rows' own names, so a spare cannot take the place of
    // a row handled later.
    int nextSpare = kRowsInTable + 1;
    const auto spareName = [&] {
        std::string name;
        do name = EntryName(nextSpare++);
        while (existingKeys.count(NameKey(name)) || used.count(NameKey(name)));
        used.insert(NameKey(name));
        return name;
    };

    std::map<int, std::string> target, source;
    for (int row : rows) {
        std::string name = EntryName(row);
        // A sub-key that exists but is not in owned is left alone: if Folder2 is such a one, row 2
        // goes to a spare name.
        const bool foreign = existingKeys.count(NameKey(name)) && !ownedKeys.count(NameKey(name));
        if (foreign) name = spareName();
        used.insert(NameKey(name));
        target[row] = name;
        const size_t index = static_cast<size_t>(row - 1);
        if (index < loadedByRow.size() && !loadedByRow[index].empty()) source[row] = NameKey(loadedByRow[index]);
    }

    TEntrySavePlan plan;
    std::vector<int> remaining = rows;
    // The row (other than the one given) whose loaded values still sit only
    // in the named sub-key.
    const auto stillNeeding = [&](const std::string& name, int except) {
        for (int row : remaining)
            if (row != except && source.count(row) && source[row] == NameKey(name)) return row;
        // Rows count from 1, so 0 can stand for no row.
        return 0;
    };
    std::vector<std::string> spares;
    while (!remaining.empty()) {
        auto ready = std::find_if(remaining.begin(), remaining.end(),
                                  [&](int row) { return stillNeeding(target[row], row) == 0; });
        if (ready == remaining.end()) {
            // A ring: the first row's place holds another row's values, and
            // so on round. A copy of that other row breaks the ring.
            const int blocked = stillNeeding(target[remaining.front()], remaining.front());
            const std::string spare = spareName();
            plan.Writes.push_back({blocked, spare});
            // The blocked row stays in remaining and now draws on the spare. If rows 1 and 2 swap
            // Folder1 and Folder2, the writes are row 2 to Folder11, row 1 to Folder1, row 2 to
            // Folder2.
            source[blocked] = NameKey(spare);
            spares.push_back(spare);
            continue;
        }
        plan.Writes.push_back({*ready, target[*ready]});
        remaining.erase(ready);
    }

    std::set<std::string> written;
    for (const auto& [row, name] : target) written.insert(NameKey(name));
    // The insert fails for a target and for a name already listed, so neither is removed here.
    for (const auto& name : owned)
        if (written.insert(NameKey(name)).second) plan.Removals.push_back(name);
    // Only the copies that broke rings go; a spare name serving as a row's target is not in this
    // list.
    for (const auto& spare : spares) plan.Removals.push_back(spare);
    return plan;
}
