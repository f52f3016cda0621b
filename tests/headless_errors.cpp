// Linked into every test program: an error box that a window loop shows for a failing handler
// fails the running test, unless the test's front end expects one.
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] const bool gHookInstalled = [] {
    tHeadless::UnexpectedError = [](const std::string& entry) { ADD_FAILURE() << "unexpected " << entry; };
    return true;
}();

}  // namespace
