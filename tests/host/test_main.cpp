// The main of every GoogleTest program of the plug-in's tests: a fault on any thread ends
// the process with a failure before the tests run.
#include <gtest/gtest.h>

#include "process_faults.h"

int main(int argc, char** argv) {
    test::fail_on_any_fault();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
