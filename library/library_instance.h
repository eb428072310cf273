// The library's one instance of a protocol engine. Each stack start replaces it by a fresh one,
// while caller threads may read it at any time (the status exports need no running stack): a
// reader holds the instance it got for as long as its call lasts, so a start on another thread
// cannot free it under the reader.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace klp {

template <class Engine>
class LibraryInstance {
public:
    explicit LibraryInstance(std::shared_ptr<Engine> first) : current_(std::move(first)) {}
    LibraryInstance(const LibraryInstance&) = delete;
    LibraryInstance& operator=(const LibraryInstance&) = delete;

    std::shared_ptr<Engine> Get() const {
        std::lock_guard lock(mutex_);
        return current_;
    }
    void Replace(std::shared_ptr<Engine> fresh) {
        std::shared_ptr<Engine> old;
        {
            std::lock_guard lock(mutex_);
            old = std::exchange(current_, std::move(fresh));
        }
        // The old instance goes outside the lock, once its last reader lets go of it.
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Engine> current_;
};

}  // namespace klp
