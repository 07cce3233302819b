/*
 * Raises message boxes and checks what they show and what they answer. No person is needed: a
 * test::BoxRecorder presses a button by its label and records the box, or a test sets a modal
 * responder that receives the dialog itself. The responder has to be in place before the box is
 * raised, because MessageBox returns only once it has been answered.
 */
#include "platform/MessageBox.h"

#include "platform/ErrorText.h"
#include "tests/widget/WidgetTest.h"

namespace {

using platform::MessageBox;
namespace mb = platform::mb;
namespace id = platform::id;

TEST(MessageBoxTest, ShowsCaptionTextAndButtonsAndAnswersWithThePressedOne) {
  // A press of "none" leaves the box without a button: kOkCancel then answers kCancel, but kYesNo,
  // which has no cancel button, answers kNo.
  struct Case {
    unsigned type;
    const char* caption;
    const char* press;
    const char* expected_caption;
    std::vector<std::string> buttons;
    int answer;
  };
  const Case cases[] = {
      {mb::kOk, "", "确定", "Morlent", {"确定"}, id::kOk},
      {mb::kOkCancel | mb::kIconQuestion, "Confirmation", "确定", "Confirmation", {"确定", "取消"}, id::kOk},
      {mb::kOkCancel | mb::kIconQuestion, "Confirmation", "取消", "Confirmation", {"确定", "取消"}, id::kCancel},
      {mb::kYesNo, "", "否(_N)", "Morlent", {"是(_Y)", "否(_N)"}, id::kNo},
      {mb::kYesNoCancel, "", "是(_Y)", "Morlent", {"是(_Y)", "否(_N)", "取消"}, id::kYes},
      // Closed without a button.
      {mb::kOkCancel, "", "none", "Morlent", {"确定", "取消"}, id::kCancel},
      {mb::kYesNo, "", "none", "Morlent", {"是(_Y)", "否(_N)"}, id::kNo},
  };
  for (const Case& c : cases) {
    test::BoxRecorder boxes(c.press);
    EXPECT_EQ(MessageBox(nullptr, "你想要关闭全部的浏览器窗口吗 ?", c.caption, c.type), c.answer);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, c.expected_caption);
    EXPECT_EQ(boxes.shown()[0].text, "你想要关闭全部的浏览器窗口吗 ?");
    EXPECT_EQ(boxes.shown()[0].buttons, c.buttons);
  }
}

TEST(MessageBoxTest, EnumErrorShowsTheStoreErrorText) {
  test::BoxRecorder boxes;
  platform::ShowEnumError(platform::reg::kAccessDenied);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Morlent");
  EXPECT_EQ(boxes.shown()[0].text, platform::ErrorText(platform::reg::kAccessDenied));
  EXPECT_EQ(boxes.shown()[0].buttons, std::vector<std::string>{"确定"});
}

TEST(MessageBoxTest, AnUnbrokenLongNameWrapsInsideABoxThatFitsTheScreen) {
  // A name of 300 letters without a space, as a refused file name shows it.
  const std::string text = "“" + std::string(300, 'b') + "” was not made.";
  int widest = 0;
  bool wrapped = false;
  platform::ModalResponder previous = platform::SetModalResponder([&](Gtk::Dialog& dialog) {
    dialog.show_all();
    int minimum = 0, natural = 0;
    dialog.get_preferred_width(minimum, natural);
    // The minimum is the width GTK cannot go below; a label that breaks only at spaces would need
    // room here for the 300 letters in one piece.
    widest = minimum;
    auto* box = dynamic_cast<Gtk::MessageDialog*>(&dialog);
    if (box && box->get_message_area()) {
      // The probe gives the height of one line in the font in use, so the wrap test does not
      // depend on pixel sizes.
      int height_one_line = 0, unused = 0;
      Gtk::Label probe("b");
      probe.get_preferred_height(height_one_line, unused);
      for (Gtk::Widget* child : box->get_message_area()->get_children()) {
        int height = 0;
        child->get_preferred_height_for_width(minimum, height, unused);
        if (height > 2 * height_one_line) wrapped = true;
      }
    }
    dialog.response(Gtk::RESPONSE_DELETE_EVENT);
  });
  MessageBox(nullptr, text, "", mb::kOk);
  // The responder holds references to locals of this test, so it must not outlive them.
  platform::SetModalResponder(previous);
  EXPECT_GT(widest, 0);
  EXPECT_LT(widest, 800) << "the box is wider than a small screen";
  EXPECT_TRUE(wrapped) << "the text is not broken over lines";
}

}  // namespace
