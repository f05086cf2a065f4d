// Registry: an ordered map from identifier to object with a counter that never hands out 0 or a taken identifier.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tarnview {

// Holder decides ownership: std::unique_ptr<T> makes the registry own its objects (Worlds), a plain
// T* makes it only refer to them (figures, which their windows own). Identifiers are never reused
// while the registry lives, unless the counter wraps past 2^32 - 1; even then 0 and identifiers in
// use are skipped.
template <class T, class Holder = std::unique_ptr<T>>
class Registry {
public:
    using Identifier = std::uint32_t;

    // The first identifier handed out; anything but 1 is only useful to exercise the wrap-around.
    explicit Registry(Identifier firstIdentifier = 1) : next_(firstIdentifier == 0 ? 1 : firstIdentifier) {}

    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    Identifier add(Holder object) {
        const Identifier identifier = next_;
        entries_.emplace(identifier, std::move(object));
        do {
            ++next_;
            if (next_ == 0) ++next_;
        } while (entries_.contains(next_));
        return identifier;
    }

    T* find(Identifier identifier) const {
        const auto entry = entries_.find(identifier);
        return entry == entries_.end() ? nullptr : std::to_address(entry->second);
    }

    // 0 when the object is not registered.
    Identifier identifierOf(const T* object) const {
        for (const auto& [identifier, holder] : entries_)
            if (std::to_address(holder) == object) return identifier;
        return 0;
    }

    // Writes the first out.size() identifiers in ascending order (fewer when there are fewer
    // entries) and returns how many were written.
    std::size_t listIdentifiers(std::span<double> out) const {
        std::size_t written = 0;
        for (auto entry = entries_.begin(); entry != entries_.end() && written < out.size(); ++entry)
            out[written++] = static_cast<double>(entry->first);
        return written;
    }

    std::vector<Identifier> identifiers() const {
        std::vector<Identifier> all;
        all.reserve(entries_.size());
        for (const auto& entry : entries_) all.push_back(entry.first);
        return all;
    }

    // The entry is gone before an owned object is destroyed, so a destructor that looks at the
    // registry no longer finds its own entry.
    bool remove(Identifier identifier) {
        const auto entry = entries_.find(identifier);
        if (entry == entries_.end()) return false;
        [[maybe_unused]] Holder departing = std::move(entry->second);
        entries_.erase(entry);
        return true;
    }

    void clear() {
        std::map<Identifier, Holder> departing;
        departing.swap(entries_);
    }

    // Moves the counter, following the same rule as after an add (0 and identifiers in use are
    // skipped). Only tests use it, to reach the wrap-around without four billion adds.
    void setNextIdentifierForTesting(Identifier next) {
        next_ = next;
        while (next_ == 0 || entries_.contains(next_)) ++next_;
    }

    std::size_t count() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    // Visits the objects in ascending identifier order. Entries added or removed by fn are taken
    // into account: a removed object is not visited, one added during the walk is not either.
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (const Identifier identifier : identifiers())
            if (T* object = find(identifier)) fn(identifier, *object);
    }

private:
    std::map<Identifier, Holder> entries_;
    Identifier next_;
};

}  // namespace tarnview
