// One outgoing message for the desktop's mail program: a subject and file
// attachments, handed over with the program's compose window, in which the
// user addresses and sends it. Mailing a page makes one for each mail.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CPageMailer {
 public:
  // What went wrong while the mailer was made.
  enum Error {
    kNone = 0,
    kNoMailSystem = 1,  // no mail program can be started
    kOutOfMemory = 5,   // an attachment could not be added
  };

  // Looks for the mail program; when there is none, says so
  // ("无法加载邮件系统支持。") and Send will fail.
  CPageMailer();

  // Adds a file to the message. `display_name` is kept for the record; the
  // desktop's mail program names the attachment after the file.
  bool AddAttachment(const std::string& path, const std::string& display_name = "");

  // Hands the message to the mail program. Returns false, after showing
  // "“发送邮件”命令执行失败。", when the program cannot be started. Otherwise
  // `finished` is called once the program has ended: with false (after the
  // same message) when it reported a failure. `flags` is kept for callers
  // that pass them; none apply to the desktop's mail program.
  bool Send(unsigned long flags = 0, std::function<void(bool ok)> finished = {});

  int error() const { return error_; }

  std::string subject;

 private:
  struct Attachment {
    std::string path;
    std::string display_name;
  };

  std::string tool_;
  std::vector<Attachment> attachments_;
  int error_ = kNone;
};
