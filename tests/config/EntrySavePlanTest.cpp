// The save's plan, played step by step over a store of named entries: after
// every write, each entry the user had is still somewhere, and at the end
// every row is under its own name and nothing the window did not load is
// touched.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "config/EntrySavePlan.h"

namespace {

struct Scenario {
    const char* Name;
    std::vector<std::string> Existing;     // in the store's order
    size_t Loaded;                          // how many of them the window loaded, into rows 1, 2, ...
    std::vector<int> Rows;                  // rows holding a folder at Close
    std::map<int, std::string> Expected;    // where each row ends up
};

// Registry names compare without regard to letter case.
std::string Upper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::vector<std::string> SortedUpper(std::vector<std::string> names) {
    for (auto& name : names) name = Upper(name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EntrySavePlanTest, NoStepLosesAnEntryAndEveryRowEndsUnderItsName) {
    const Scenario scenarios[] = {
        {"rows 1 and 3 filled", {}, 0, {1, 3}, {{1, "Folder1"}, {3, "Folder3"}}},
        {"a gap closed", {"Folder1", "Folder3"}, 2, {1, 2}, {{1, "Folder1"}, {2, "Folder2"}}},
        {"ten in the store's order: a ring",
         {"Folder1", "Folder10", "Folder2", "Folder3", "Folder4", "Folder5", "Folder6", "Folder7", "Folder8", "Folder9"},
         10,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{1, "Folder1"}, {2, "Folder2"}, {3, "Folder3"}, {4, "Folder4"}, {5, "Folder5"}, {6, "Folder6"},
          {7, "Folder7"}, {8, "Folder8"}, {9, "Folder9"}, {10, "Folder10"}}},
        {"two swapped", {"Folder2", "folder1"}, 2, {1, 2}, {{1, "Folder1"}, {2, "Folder2"}}},
        {"twelve, two not loaded",
         {"Folder1", "Folder10", "Folder11", "Folder12", "Folder2", "Folder3", "Folder4", "Folder5", "Folder6",
          "Folder7", "Folder8", "Folder9"},
         10,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {{1, "Folder1"}, {2, "Folder2"}, {3, "Folder3"}, {4, "Folder4"}, {5, "Folder5"}, {6, "Folder6"},
          {7, "Folder7"}, {8, "Folder13"}, {9, "Folder14"}, {10, "Folder10"}}},
        {"a load that stopped at the second entry, a row typed over it",
         {"Folder1", "Folder2", "Folder3"}, 1, {1, 2}, {{1, "Folder1"}, {2, "Folder11"}}},
        {"foreign names and a row emptied", {"Alpha", "Beta", "Gamma"}, 3, {1, 3}, {{1, "Folder1"}, {3, "Folder3"}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.Name);
        std::vector<std::string> loadedByRow(s.Existing.begin(), s.Existing.begin() + static_cast<std::ptrdiff_t>(s.Loaded));
        // The store: each existing entry holds what the user had under it.
        std::map<std::string, std::string> store;
        for (const auto& name : s.Existing) store[name] = "had " + name;
        // Each row holds the entry loaded into it, or a new one.
        std::map<int, std::string> rowContent;
        for (int row : s.Rows) {
            const size_t index = static_cast<size_t>(row - 1);
            rowContent[row] = index < loadedByRow.size() ? "had " + loadedByRow[index] : "new row " + std::to_string(row);
        }
        const auto stillThere = [&](const std::string& content) {
            return std::any_of(store.begin(), store.end(), [&](const auto& kv) { return kv.second == content; });
        };
        const auto stored = [&](const std::string& name) {
            for (const auto& [key, content] : store)
                if (Upper(key) == Upper(name)) return key;
            return name;
        };

        const TEntrySavePlan plan = PlanEntrySave(s.Rows, loadedByRow, loadedByRow, s.Existing);
        for (const auto& write : plan.Writes) {
            store[stored(write.Key)] = rowContent[write.Row];
            for (const auto& name : s.Existing) {
                // An entry the user emptied in the window may go; every other must stay.
                const std::string had = "had " + name;
                const bool emptied = std::none_of(rowContent.begin(), rowContent.end(),
                                                  [&](const auto& kv) { return kv.second == had; }) &&
                                     std::find(loadedByRow.begin(), loadedByRow.end(), name) != loadedByRow.end();
                if (!emptied) {
                    EXPECT_TRUE(stillThere(had)) << had << " after writing row " << write.Row;
                }
            }
        }
        for (const auto& name : plan.Removals) store.erase(stored(name));

        for (const auto& [row, name] : s.Expected) EXPECT_EQ(store[stored(name)], rowContent[row]) << name;
        std::set<std::string> expectedNames;
        for (const auto& [row, name] : s.Expected) expectedNames.insert(name);
        for (size_t i = s.Loaded; i < s.Existing.size(); ++i) {
            expectedNames.insert(s.Existing[i]);
            EXPECT_EQ(store[stored(s.Existing[i])], "had " + s.Existing[i]) << "not loaded, so not touched";
        }
        std::vector<std::string> names;
        for (const auto& [name, content] : store) names.push_back(name);
        EXPECT_EQ(SortedUpper(names), SortedUpper({expectedNames.begin(), expectedNames.end()}));
    }
}

}  // namespace
