#!/usr/bin/env python3
"""scripts/po-update on a small source tree of its own: what it collects into
the template, and what its check refuses."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "po-update")

CODE = r'''
// 注释里的中文不是文字。
#include "platform/I18n.h"
#define NAME "不是文字"  // a preprocessor line marks nothing
const char* kTable[] = {N_("表格里的"), N_("第二行")};
void Show(int n) {
  Say(_("打开"));
  Say(_("分两段"
        "写的"));
  Say(_("带 \"引号\" 和\n换行"));
  Say(C_("菜单", "打开"));
  Say(ngettext("%1 个文件", "%1 个文件", n));
  Say(_("%d 行"));
  Match("数据");  // i18n: not shown
}
'''
UI = '''<interface>
  <object class="GtkLabel"><property name="label" translatable="yes">标签(_L)</property></object>
  <object class="GtkLabel"><property name="label">Plain</property></object>
</interface>
'''


def run(root, *args):
    return subprocess.run([sys.executable, SCRIPT, "--root", root, *args],
                          capture_output=True, text=True)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class PoUpdateTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        write(os.path.join(self.root, "app", "Show.cpp"), CODE)
        write(os.path.join(self.root, "res", "ui", "Dlg.ui"), UI)
        write(os.path.join(self.root, "po", "LINGUAS"), "en\n")
        write(os.path.join(self.root, "po", "en.po"),
              'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
              '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n')

    def tearDown(self):
        self.dir.cleanup()

    def read(self, *parts):
        with open(os.path.join(self.root, *parts), encoding="utf-8") as f:
            return f.read()

    def translate_all(self):
        po = self.read("po", "en.po")
        po = po.replace('msgstr[0] ""', 'msgstr[0] "%1 file"').replace(
            'msgstr[1] ""', 'msgstr[1] "%1 files"')
        out = []
        for line in po.split("\n"):
            out.append('msgstr "English"' if line == 'msgstr ""' and out and
                       not out[-1].startswith('msgid ""') else line)
        po = "\n".join(out).replace('msgid "%d 行"\nmsgstr "English"', 'msgid "%d 行"\nmsgstr "%d lines"')
        write(os.path.join(self.root, "po", "en.po"), po)

    def test_the_template_holds_every_marked_text_and_nothing_else(self):
        self.assertEqual(run(self.root).returncode, 0)
        pot = self.read("po", "vextramo.pot")
        for entry in ['msgid "表格里的"', 'msgid "第二行"', 'msgid "打开"', 'msgid "分两段写的"',
                      'msgid ""\n"带 \\"引号\\" 和\\n"\n"换行"',
                      'msgctxt "菜单"\nmsgid "打开"',
                      'msgid "%1 个文件"\nmsgid_plural "%1 个文件"',
                      '#, c-format\nmsgid "%d 行"', 'msgid "标签(_L)"', "#: app/Show.cpp:7"]:
            self.assertIn(entry, pot)
        for text in ["注释", "不是文字", "数据", "Plain"]:
            self.assertNotIn(text, pot)
        # The catalogue got the new entries, untranslated.
        self.assertIn('msgid "打开"\nmsgstr ""', self.read("po", "en.po"))

    def test_the_check_passes_only_when_everything_is_marked_listed_and_translated(self):
        run(self.root)
        failed = run(self.root, "--check")
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn("po/en.po: no translation of 打开", failed.stderr)
        self.translate_all()
        passed = run(self.root, "--check")
        self.assertEqual(passed.returncode, 0, passed.stderr)

        cases = [
            ('Say("未标记");', "not marked for translation: app/More.cpp:1: 未标记"),
            ('Say(_("模板里没有"));', "no entry in po/vextramo.pot (run scripts/po-update): "
                                   "app/More.cpp:1: 模板里没有"),
        ]
        for code, problem in cases:
            with self.subTest(code=code):
                write(os.path.join(self.root, "app", "More.cpp"), code + "\n")
                result = run(self.root, "--check")
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(problem, result.stderr)
        os.remove(os.path.join(self.root, "app", "More.cpp"))

        po = self.read("po", "en.po")
        write(os.path.join(self.root, "po", "en.po"),
              po.replace('msgid "第二行"\nmsgstr "English"', 'msgid "第二行"\nmsgstr "第二行"'))
        result = run(self.root, "--check")
        self.assertIn("po/en.po: the translation of 第二行 is still Chinese", result.stderr)


if __name__ == "__main__":
    unittest.main()
