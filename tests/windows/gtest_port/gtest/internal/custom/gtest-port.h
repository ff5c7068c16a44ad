// GoogleTest's own customisation point, found before the stock one. Its
// Notification is built on std::mutex and std::condition_variable, which
// the win32 thread model MinGW compilers lack before GCC 13; this one waits
// on a Win32 event (notification_win32.cc), keeping windows.h out of every
// test source.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;
};

}  // namespace internal
}  // namespace testing
