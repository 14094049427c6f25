/*
 * Maps string keys to entries through a hash table with linear probing. The key texts lie end to
 * end in keys_, held_ records where each one lies with its hash and value, and slots_ refers to
 * held_. Find only looks, while Get adds a missing key and may grow the table first.
 */
#include "app/NameIndex.h"

uint32_t NameIndex::HashOf(std::string_view key) {
    uint32_t hash = 2166136261u;
    for (char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// The slot that holds the key, or the free slot where it would go.
uint32_t NameIndex::SlotOf(std::string_view key, uint32_t hash) const {
    // The slot count is a power of two, so the mask wraps the search: of 64 slots, 63 is followed
    // by 0.
    const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
    for (uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t taken = slots_[slot];
        if (taken == 0) return slot;
        const Held& held = held_[taken - 1];
        if (held.Hash == hash && std::string_view(keys_).substr(held.Offset, held.Length) == key) return slot;
    }
}

NameIndex::Entry* NameIndex::Find(std::string_view key) {
    if (slots_.empty()) return nullptr;
    const uint32_t taken = slots_[SlotOf(key, HashOf(key))];
    return taken ? &held_[taken - 1].Value : nullptr;
}

NameIndex::Entry& NameIndex::Get(std::string_view key) {
    // At most half the slots taken: the searches stay short.
    if (2 * (held_.size() + 1) > slots_.size()) Grow();
    const uint32_t hash = HashOf(key);
    const uint32_t slot = SlotOf(key, hash);
    if (slots_[slot]) return held_[slots_[slot] - 1].Value;
    held_.push_back({static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size()), hash, Entry{}});
    keys_.append(key);
    // The new entry's position plus one, since 0 marks a free slot.
    slots_[slot] = static_cast<uint32_t>(held_.size());
    return held_.back().Value;
}

void NameIndex::Grow() {
    // With 32 keys held, Get doubles 64 slots to 128, as 2 * 33 exceeds 64.
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
    for (uint32_t i = 0; i < held_.size(); ++i) {
        uint32_t slot = held_[i].Hash & mask;
        while (slots_[slot]) slot = (slot + 1) & mask;
        slots_[slot] = i + 1;
    }
}
