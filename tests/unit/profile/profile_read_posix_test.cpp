// Reading settings files: what our layer refuses (the listing forms, which
// Windows answers with a list of names) and a FIFO where the file should be.
#include "platform/platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

TEST(ProfileReadArguments, ListingFormsAreRefusedWithEmptyList) {
    TempFolder folder;
    write_text_file(folder.file("a.INI"), "[config]\nPort=COM1\n");
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(GetPrivateProfileStringA("config", nullptr, "", buffer, sizeof buffer, folder.file("a.INI").c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '\0');
}

TEST(ProfileReadArguments, FifoInTheFilesPlaceGivesDefaultWithoutWaiting) {
    TempFolder folder;
    const std::string path = folder.file("penrelay.INI");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("config", "Port", "COM1", buffer, sizeof buffer, path.c_str()), 4u);
    EXPECT_STREQ(buffer, "COM1");
}

}  // namespace
