// Storage for a process-lifetime object that is never destroyed, so nothing can use it after its end.
#pragma once

#include <new>
#include <utility>

namespace qlx::detail {

// The runtime outlives static destruction on purpose: modules unloaded late, and host functions
// holding interpreter objects, must never meet a runtime that has already been torn down.
template <class T>
class NoDestructor {
public:
    NoDestructor() { new (&value_) T(); }
    ~NoDestructor() {}
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;
    T& get() noexcept { return value_; }

private:
    union {
        T value_;
    };
};

}  // namespace qlx::detail
