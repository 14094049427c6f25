// The names of one folder's search by their key (the name folded as the file
// system folds names), for the moments a pass needs them. Every key lies in
// one buffer, found through a table of slots: a folder of thousands of names
// costs a few allocations, not one or two for each name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NameIndex {
public:
    struct Entry {
        int Listed = -1;   // which entry of the search gave the name
        int Matches = 0;   // listed names that fold to this key
        bool Directory = false;
        bool Sure = true;  // false: the file system answers for it
    };

    // The key's entry, or nullptr. Valid until the next Get.
    Entry* Find(std::string_view key);
    // The key's entry, made afresh when the key has none.
    Entry& Get(std::string_view key);

private:
    struct Held {
        uint32_t Offset;
        uint32_t Length;
        uint32_t Hash;
        Entry Value;
    };
    static uint32_t HashOf(std::string_view key);
    uint32_t SlotOf(std::string_view key, uint32_t hash) const;
    void Grow();

    std::string keys_;              // every key, one after the other
    std::vector<Held> held_;
    std::vector<uint32_t> slots_;   // 1 + the held entry's number; 0: free
};
