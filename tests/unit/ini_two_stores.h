// Shared by the Linux and the Windows tests of the INI store's work copy: two
// stores opened on one file, as two server processes would open it, in both
// orders of closing. Each must hold a copy of its own and read its values
// whatever the other does; the name belongs to the store opened last.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/ini_store.h"

namespace ini_test {

struct TwoStoresChecks {
    std::function<bool(IniStore*, IniStore*)> shareOneCopy;
    std::function<void(IniStore*)> expectValuesRead;
    std::function<bool()> workCopyExists;
};

inline void CheckTwoStoresOnOneFile(const std::string& path, const TwoStoresChecks& check) {
    for (const bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst ? "first closes first" : "second closes first");
        IniStore* first = IniOpen(path.c_str(), "r", ";");
        ASSERT_NE(nullptr, first);
        IniStore* second = IniOpen(path.c_str(), "r", ";");
        ASSERT_NE(nullptr, second);
        EXPECT_FALSE(check.shareOneCopy(first, second)) << "the stores share one copy";
        check.expectValuesRead(first);
        check.expectValuesRead(second);

        IniStore* last = firstClosesFirst ? second : first;
        EXPECT_EQ(0, IniClose(firstClosesFirst ? first : second));
        check.expectValuesRead(last);
        // The name is the second store's: it stays while that store is open.
        EXPECT_EQ(firstClosesFirst, check.workCopyExists());
        EXPECT_EQ(0, IniClose(last));
        EXPECT_FALSE(check.workCopyExists());
    }
}

}  // namespace ini_test
