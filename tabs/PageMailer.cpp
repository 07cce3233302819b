/*
 * Collects a subject and attachment paths and hands them to the desktop's mail program, which is
 * looked up once, at construction; when none is found, tool_ stays empty and Send fails with its
 * message.
 */
#include "tabs/PageMailer.h"

#include <new>

#include "platform/I18n.h"
#include "platform/Mail.h"
#include "platform/MessageBox.h"

namespace {

// Strings 61840 and 61842.
constexpr const char* kNoMailSystemText = N_("无法加载邮件系统支持。");
constexpr const char* kSendFailedText = N_("“发送邮件”命令执行失败。");

// `text` is one of the marked texts above, shown in the user's language.
void Say(const char* text) {
  platform::MessageBox(nullptr, _(text), "", platform::mb::kOk | platform::mb::kIconExclamation);
}

}  // namespace

CPageMailer::CPageMailer() : tool_(platform::FindMailTool()) {
  if (tool_.empty()) {
    error_ = kNoMailSystem;
    Say(kNoMailSystemText);
  }
}

bool CPageMailer::AddAttachment(const std::string& path, const std::string& display_name) {
  try {
    attachments_.push_back({path, display_name});
  } catch (const std::bad_alloc&) {
    error_ = kOutOfMemory;
    return false;
  }
  return true;
}

bool CPageMailer::Send(unsigned long, std::function<void(bool ok)> finished) {
  std::vector<std::string> files;
  for (const Attachment& a : attachments_) files.push_back(a.path);
  // The callback holds its own copy of `finished` and nothing of the mailer, so the mailer may be
  // gone by the time the program ends. An empty tool_ skips the start altogether.
  bool started =
      !tool_.empty() && platform::StartMailTool(tool_, subject, files, [finished](bool ok) {
        if (!ok) Say(kSendFailedText);
        if (finished) finished(ok);
      });
  if (!started) Say(kSendFailedText);
  return started;
}
