// BoundDeleter: a unique_ptr deleter fixed where the object is made, so an owner may hold a type it only declares.
#pragma once

#include <memory>
#include <utility>

namespace tarnview {

// The module-wide state owns the network servers while knowing them only by name; the code that
// creates a server knows its full type and binds the matching delete here. Objects are made with
// make(); a default-constructed deleter belongs to an empty pointer.
template <class T>
class BoundDeleter {
public:
    BoundDeleter() noexcept = default;

    void operator()(T* object) const noexcept {
        if (destroy_ != nullptr) destroy_(object);
    }

    template <class... Args>
    static std::unique_ptr<T, BoundDeleter> make(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        return std::unique_ptr<T, BoundDeleter>(owned.release(), BoundDeleter(&destroy));
    }

private:
    explicit BoundDeleter(void (*destroy)(T*)) noexcept : destroy_(destroy) {}
    static void destroy(T* object) noexcept { delete object; }

    void (*destroy_)(T*) = nullptr;
};

template <class T>
using BoundPtr = std::unique_ptr<T, BoundDeleter<T>>;

}  // namespace tarnview
