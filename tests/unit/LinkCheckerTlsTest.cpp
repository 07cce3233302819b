// The link checker against a server whose certificate nobody trusts. A test
// program of its own: the secure connection loads the TLS module, whose
// thread-local storage LeakSanitizer cannot walk (its tracer faults at
// exit), so this one runs without leak checking.
#include <gtest/gtest.h>

#include "tests/unit/LinkCheckerFixture.h"
#include "tests/unit/TempDir.h"
#include "tests/web/TestServer.h"

namespace {

using interop::LinkResult;
using interop::LinkState;
using test::LinkCheckerTest;
using test::LinkServer;
using test::Recorder;

TEST_F(LinkCheckerTest, ACertificateThatIsNotTrustedIsUnreachable) {
  test::TempDir dir;
  std::string why;
  GTlsCertificate* certificate = webtest::MakeSelfSignedCertificate(dir.path(), &why);
  ASSERT_TRUE(certificate) << why;
  LinkServer secure(certificate);
  g_object_unref(certificate);
  Recorder recorder;
  ASSERT_TRUE(recorder.Run({secure.Url("/ok")}));
  const LinkResult& result = recorder.checker.results()[0];
  EXPECT_EQ(result.state, LinkState::kUnreachable);
  EXPECT_EQ(result.detail.rfind("安全连接失败", 0), 0u) << result.detail;
}

}  // namespace
