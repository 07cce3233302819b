// Runs the widget tests on the X display of the test run.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "groups/GroupStore.h"
#include "platform/MessageBox.h"
#include "tests/fakes/FakeWebControl.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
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
