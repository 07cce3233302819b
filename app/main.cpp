// Vextramo: a tabbed web browser with tab groups.
#include "app/MorlentApp.h"
#include "frame/MainFrame.h"
#include "platform/webcontrol/WebKitControl.h"

int main(int argc, char** argv) {
  platform::SetWebControlFactory(platform::MakeWebKitControl);
  CMorlentApp app([] { return std::make_unique<CMainFrame>(); });
  return app.Run(argc, argv);
}
