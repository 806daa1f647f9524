// Test main of the Windows builds: runs the tests and prints a last line that the Wine wrapper
// looks for, since a program that crashes under Wine still exits with code 0.
#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::printf("sg-program-end rc=%d\n", rc);
    std::fflush(stdout);
    return rc;
}
