#pragma once
#include "app/formmain.h"
#include "session/meter_session.h"
#include "setup_page_driver.h"
#include <gtest/gtest.h>

// The settings write's inputs taken from the page as F12 takes them, and kept by the
// session, with no line to send the write on: what a finished write that a test hands
// to the recorder by hand records.
inline void takeWriteInputs(TFormMain& w)
{
    const SettingsWriteRead read = setupPage(w).page->settingsWriteInput();
    ASSERT_TRUE(read.input) << read.error.toStdString();
    const bool connected = w.session().connected();
    w.session().setConnected(false);  // the frames are dropped at once
    w.session().startSettingsWrite(*read.input);
    w.session().engine().setWriteInProgress(false);
    w.session().setConnected(connected);
}
