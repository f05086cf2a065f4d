// WorkBuffer.hpp - zeroed working storage from the host's qaCalloc, released with qaFree when it goes out of scope.
#pragma once

#include "BandSolveError.hpp"
#include "qlx.h"

#include <cstddef>
#include <memory>
#include <span>

namespace bandsolve {

template <typename T>
class WorkBuffer {
public:
    // Throws Failure::outOfMemory when the host cannot provide count elements.
    explicit WorkBuffer(std::size_t count)
        : data_(static_cast<T*>(qaCalloc(count, sizeof(T)))), size_(count) {
        if (!data_) throw BandSolveError(Failure::outOfMemory);
    }

    T* data() noexcept { return data_.get(); }
    const T* data() const noexcept { return data_.get(); }
    std::size_t size() const noexcept { return size_; }
    std::span<T> span() noexcept { return {data_.get(), size_}; }
    std::span<const T> span() const noexcept { return {data_.get(), size_}; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }

private:
    struct Release {
        void operator()(T* p) const noexcept { qaFree(p); }
    };
    std::unique_ptr<T[], Release> data_;
    std::size_t size_;
};

}  // namespace bandsolve
