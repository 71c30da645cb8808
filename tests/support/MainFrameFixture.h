#pragma once

#include "app/MainFrame.h"
#include "support/ModalExpectations.h"
#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace velyra::test {

// A main window built in a fresh working folder holding the shipped catalogue.
class MainFrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends a click of the shown control with this identifier (several pages share some).
    void click(int id);
    wxWindow* shownControl(int id) const;

    std::unique_ptr<TempWorkDir> dir_;
    MainFrame* frame_ = nullptr;
};

} // namespace velyra::test
