#pragma once

// A fixture base whose alerts and panels are answered by a scripted presenter: no dialog appears.

#include "Platform/AppKit/ScriptedModalPresenter.h"

#include "ManualClock.h"

namespace pzkittest {

class ScriptedPresenterTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        presenter = &platform::ScriptedModalPresenter::install();
    }
    void TearDown() override
    {
        platform::ModalPresenter::setShared(nullptr);
        ManualClockTest::TearDown();
    }

    platform::ScriptedModalPresenter* presenter = nullptr;
};

} // namespace pzkittest
