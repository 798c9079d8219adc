/*
 * Checks how an identity's title and version are formed from version data, and what the built-in
 * identity holds.
 */
#include <gtest/gtest.h>

#include "platform/appidentity.h"

TEST(AppIdentity, builtFromVersionData) {
    platform::TEXEVersionData data;
    data.CompanyName = "TOLVANE";
    data.ProductName = "Pendrel";
    // The trailing zeros of 2, 3, 0, 0 don't appear in "2.3".
    const platform::AppIdentity id = platform::makeAppIdentity(data, {2, 3, 0, 0});
    EXPECT_EQ(id.AppCompany, "TOLVANE");
    EXPECT_EQ(id.AppProduct, "Pendrel");
    EXPECT_EQ(id.AppTitle, "TOLVANE - Pendrel");
    EXPECT_EQ(id.AppVersion, "2.3");
}

TEST(AppIdentity, defaultsToBuiltInValues) {
    EXPECT_EQ(platform::appIdentity().AppTitle, "TOLVANE - Pendrel");
    EXPECT_EQ(platform::appIdentity().AppVersion, "2.3");
}
