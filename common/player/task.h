#pragma once
// A minimal lazy coroutine task: lets the effects be written as plain loops that suspend at
// every step ("co_await present()") while the process sleeps in the event loop, and lets one
// effect await another. Resumption happens through the injected clock, so on virtual time a
// whole message plays deterministically without real waiting.
#include <coroutine>
#include <exception>
#include <utility>

namespace player {

class Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation)
                    return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    // Awaiting a task runs it; the awaiter resumes when it has finished.
    bool await_ready() const noexcept { return !m_h || m_h.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        m_h.promise().continuation = awaiting;
        return m_h;
    }
    void await_resume() const {
        if (m_h && m_h.promise().error)
            std::rethrow_exception(m_h.promise().error);
    }

    // Starts a top-level task; it runs until its first suspension.
    void start() {
        if (m_h && !m_h.done())
            m_h.resume();
    }
    bool done() const { return !m_h || m_h.done(); }
    // The exception that ended a top-level task, if any.
    std::exception_ptr error() const { return m_h ? m_h.promise().error : nullptr; }

private:
    explicit Task(std::coroutine_handle<promise_type> h) : m_h(h) {}
    void reset() {
        if (m_h)
            m_h.destroy();
        m_h = {};
    }
    std::coroutine_handle<promise_type> m_h;
};

} // namespace player
