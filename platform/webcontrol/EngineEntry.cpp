// The engine module's entry: the table the program calls the engine through.
#include "platform/webcontrol/DownloadsWindow.h"
#include "platform/webcontrol/EngineApi.h"
#include "platform/webcontrol/WebEngine.h"
#include "platform/webcontrol/WebKitControl.h"

namespace {

void Start() { platform::WebEngine::Get(); }

void LookUpIcon(const std::string& page, std::function<void(GdkPixbuf*)> done) {
  platform::WebEngine::Get().LookUpIcon(page, std::move(done));
}

void ShowDownloads() { platform::DownloadsWindow::Get().present(); }

const platform::EngineApi kApi = {Start, platform::MakeWebKitControl, LookUpIcon, ShowDownloads};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::EngineApi* vextramo_engine_api() {
  return &kApi;
}
