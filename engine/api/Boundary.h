// What every export does at the C boundary, written once: incoming texts
// lose their carriage returns, outgoing texts follow the copy rule, no
// exception ever leaves an export, and exports called from several threads
// run one at a time.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orven::api {

// An incoming text argument: null stands for the empty text; every carriage
// return is removed.
std::string textIn(const char* text);

// The copy rule for text results: nothing for a null buffer (or a negative
// size); an empty text gives a single zero byte; otherwise the text without
// carriage returns, cut to size - 1 bytes and terminated; size 0 means no
// limit. Returns the number of bytes written before the terminator.
int textOut(std::string_view text, char* buffer, int size);
// The same for a text given in pieces, one after the other.
int textOut(const std::vector<std::string_view>& pieces, char* buffer, int size);

// Writes the zero byte that some getters leave behind before they can fail.
void clearOut(char* buffer, int size);

// The one lock of the engine state, held while an export runs. The engine
// keeps one current module (and its other state) for the whole process, so
// exports called from several threads take turns. An export that calls
// another on the same thread holds the lock already and does not wait.
class EngineLock {
  public:
    EngineLock() {
        if (depth_ == 0)
            mutex().lock();
        ++depth_;
    }
    ~EngineLock() {
        if (--depth_ == 0)
            mutex().unlock();
    }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

  private:
    static std::mutex& mutex() { return mutex_; }
    static std::mutex mutex_;
    // How many exports this thread runs, one inside the other (a plain
    // thread-local integer: no initialisation to run, so reaching it is as
    // cheap as reaching a global).
    static __thread int depth_;
};

// Runs the body of an export under the engine lock; any exception becomes
// the failure result.
template <class Body>
int guarded(Body&& body, int onFailure = 0) noexcept {
    try {
        EngineLock lock;
        return body();
    } catch (...) {
        return onFailure;
    }
}

}  // namespace orven::api
