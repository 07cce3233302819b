// A page whose certificate fails validation: the warning page names the
// problem, continuing accepts that certificate for that host and loads the
// page, and the page properties report the connection.
#include "platform/Modal.h"
#include "platform/webcontrol/ErrorPage.h"
#include "tests/web/TestServer.h"
#include "tests/web/WebTest.h"

namespace webtest {
namespace {

using platform::ErrorPage;

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    certificate_ = MakeSelfSignedCertificate(dir_.path(), &why);
    if (!certificate_) GTEST_SKIP() << "no test certificate: " << why;
    server_ = std::make_unique<TestServer>(certificate_);
  }
  void TearDown() override {
    server_.reset();
    if (certificate_) g_object_unref(certificate_);
  }

  test::ScopedStore store_;
  test::TempDir dir_;
  GTlsCertificate* certificate_ = nullptr;
  std::unique_ptr<TestServer> server_;
};

TEST_F(TlsTest, TheWarningNamesTheProblemAndContinuingLoadsThePage) {
  Page page;
  std::string url = server_->Url("/title/Secure");
  ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u);
  page.control().Navigate(url);
  ASSERT_TRUE(page.WaitTitle(ErrorPage::CertificateWarningTitle())) << page.title();
  EXPECT_EQ(page.control().LocationURL(), url);
  std::string text = Eval(page.view(), "document.body.innerText");
  EXPECT_NE(text.find(ErrorPage::CertificateProblems(G_TLS_CERTIFICATE_UNKNOWN_CA)[0]),
            std::string::npos)
      << text;
  EXPECT_EQ(server_->Hits("/title/Secure"), 0);

  // Another page cannot accept the certificate by following a forged link.
  Eval(page.view(), "location.href = 'vextramo-action:continue?forged'");
  test::Pump(500);
  EXPECT_EQ(page.title(), ErrorPage::CertificateWarningTitle());

  Eval(page.view(), "document.getElementById('continue').click()");
  ASSERT_TRUE(page.WaitTitle("Secure"));
  EXPECT_EQ(page.control().LocationURL(), url);

  // Accepted for this host from now on, in other controls too.
  Page other;
  ASSERT_TRUE(other.Load(server_->Url("/title/Again"), "Again"));

  // The properties tell the connection is encrypted, with that problem.
  std::string security;
  Responder answer([&](Gtk::Dialog& dialog) {
    auto* label = platform::FindWidget<Gtk::Label>(
        dialog, [](Gtk::Label& l) { return l.get_name() == "property-security"; });
    if (label) security = label->get_text();
    dialog.response(Gtk::RESPONSE_OK);
  });
  page.control().Exec(platform::PageCommand::kProperties);
  ASSERT_TRUE(test::PumpUntil([&] { return !security.empty(); }));
  EXPECT_NE(security.find("已加密"), std::string::npos) << security;
  EXPECT_NE(security.find("CN=127.0.0.1"), std::string::npos) << security;
  EXPECT_NE(security.find(ErrorPage::CertificateProblems(G_TLS_CERTIFICATE_UNKNOWN_CA)[0]),
            std::string::npos)
      << security;
}

}  // namespace
}  // namespace webtest
