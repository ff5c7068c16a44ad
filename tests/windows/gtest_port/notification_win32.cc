#include <windows.h>

#include "gtest/internal/custom/gtest-port.h"

namespace testing {
namespace internal {

// A manual-reset event: once notified, every waiter passes.
Notification::Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

Notification::~Notification() {
    if (event_)
        CloseHandle(static_cast<HANDLE>(event_));
}

void Notification::Notify() { SetEvent(static_cast<HANDLE>(event_)); }

void Notification::WaitForNotification() { WaitForSingleObject(static_cast<HANDLE>(event_), INFINITE); }

}  // namespace internal
}  // namespace testing
