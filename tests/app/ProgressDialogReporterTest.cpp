#include "app/ProgressDialogReporter.h"

#include <gtest/gtest.h>

namespace velyra {
namespace {

// A per-sample reporter must not redraw the dialog per sample.
TEST(ProgressDialogReporter, RedrawsOnlyWhenThePercentageMoves) {
    ProgressDialogReporter progress(nullptr);
    progress.open("Progress...", "Formatting ECG data for display", 100000, false);
    for (int i = 1; i <= 100000; ++i) ASSERT_TRUE(progress.update(i));
    progress.close();
    EXPECT_LE(progress.redraws(), 101);
    EXPECT_GE(progress.redraws(), 100);
}

} // namespace
} // namespace velyra
