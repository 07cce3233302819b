// Runs the widget tests on the X display of the test run.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>

#include "groups/GroupStore.h"
#include "platform/MessageBox.h"
#include "tests/fakes/FakeWebControl.h"
#include "tests/unit/TempDir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // The data files the windows make (the Favorites folder) go to a folder
  // of this run, never to the user's own.
  test::TempDir data_home;
  setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
  // Dialogs such as the file chooser keep their settings in memory only.
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run these tests under xvfb-run\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  // Pages get scripted controls; the web tests use the real engine.
  platform::SetWebControlFactory(test::FakeWebControl::Make);
  groups::SetEnumErrorReporter(platform::ShowEnumError);
  return RUN_ALL_TESTS();
}
