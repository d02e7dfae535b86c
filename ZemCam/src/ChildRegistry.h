// The registry of the children opened on a parent (interfaces on a transport, devices on
// an interface): which index is open, and closing them all.
//
// A parent closes its children while holding its own lock, and a closing child
// unregisters while holding its own; so that the two cannot wait on each other, the
// registry has a lock of its own that is held only for a lookup or a change of the map
// and never while anything else is called.
//
// The registry is shared (std::shared_ptr) by the parent and every child that ever
// registered, so a child can unregister, and wait out a CloseAll, even when its parent
// is gone already.
#pragma once

#include <mutex>
#include <unordered_map>

namespace ZemCam {
namespace Lib {

template <typename Child>
class ChildRegistry {
public:
    // How the parent closes a registered child.
    using CloseFn = void (*)(Child*);

    // Records `child` for `index`, with the function that closes it; null removes it.
    void Set(int index, Child* child, CloseFn close) {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        if (child) {
            m_children[index] = Entry{child, close};
        } else {
            m_children.erase(index);
        }
    }

    // Whether a child is registered for `index`.
    bool IsOpened(int index) const {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        auto it = m_children.find(index);
        return it != m_children.end() && it->second.child;
    }

    // The child registered for `index`, or null.
    Child* Get(int index) const {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        auto it = m_children.find(index);
        return it == m_children.end() ? nullptr : it->second.child;
    }

    // Closes every registered child, on a copy of the map because each closing child
    // unregisters itself, then clears the map.
    void CloseAll() {
        std::lock_guard<std::recursive_mutex> pass(m_closeAllMutex);
        std::unordered_map<int, Entry> children;
        {
            std::lock_guard<std::mutex> lock(m_mapMutex);
            children = m_children;
        }
        for (auto& entry : children) {
            if (entry.second.child && entry.second.close) {
                entry.second.close(entry.second.child);
            }
        }
        std::lock_guard<std::mutex> lock(m_mapMutex);
        m_children.clear();
    }

    // Returns once no CloseAll is under way. A child that has unregistered calls this
    // before it frees itself, since a CloseAll that copied the map before may still be
    // about to close it.
    void WaitForCloseAll() const { std::lock_guard<std::recursive_mutex> pass(m_closeAllMutex); }

private:
    struct Entry {
        Child* child = nullptr;
        CloseFn close = nullptr;
    };

    mutable std::mutex m_mapMutex;
    mutable std::recursive_mutex m_closeAllMutex;
    std::unordered_map<int, Entry> m_children;
};

} // namespace Lib
} // namespace ZemCam
