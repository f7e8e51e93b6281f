#pragma once

// What a block of code writes to standard output, for the kit's plain failure lines.

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

template <typename Block> std::string stdoutOf(Block block)
{
    testing::internal::CaptureStdout();
    block();
    return testing::internal::GetCapturedStdout();
}

} // namespace testsupport
