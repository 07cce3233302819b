// Runs the widget tests on the X display of the test run.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "tests/fakes/FakeWebControl.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run these tests under xvfb-run\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  // Pages get scripted controls; the web tests use the real engine.
  platform::SetWebControlFactory(test::FakeWebControl::Make);
  return RUN_ALL_TESTS();
}
