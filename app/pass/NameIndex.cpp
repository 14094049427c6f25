#include "app/pass/NameIndex.h"
#include <bit>
#include <cstring>

uint32_t NameIndex::HashOf(std::string_view key) {
    // Four bytes at a time: a key is hashed for every name listed and every
    // name asked about. The rotation brings each product's well-mixed high
    // bits down to the low ones that choose the slot; the end mixes the last
    // word's into every bit.
    uint32_t hash = 2166136261u ^ static_cast<uint32_t>(key.size());
    size_t at = 0;
    for (; at + 4 <= key.size(); at += 4) {
        uint32_t word;
        std::memcpy(&word, key.data() + at, 4);
        hash = std::rotl((hash ^ word) * 0x9E3779B1u, 15);
    }
    for (; at < key.size(); ++at) hash = std::rotl((hash ^ static_cast<unsigned char>(key[at])) * 0x9E3779B1u, 15);
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    return hash;
}

// The slot that holds the key, or the free slot where it would go.
uint32_t NameIndex::SlotOf(std::string_view key, uint32_t hash) const {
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
    slots_[slot] = static_cast<uint32_t>(held_.size());
    return held_.back().Value;
}

void NameIndex::Grow() {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    const uint32_t mask = static_cast<uint32_t>(slots_.size()) - 1;
    for (uint32_t i = 0; i < held_.size(); ++i) {
        uint32_t slot = held_[i].Hash & mask;
        while (slots_[slot]) slot = (slot + 1) & mask;
        slots_[slot] = i + 1;
    }
}
