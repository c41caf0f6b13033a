// The directory picker's start folders, choice and new folders.
#include <QPushButton>
#include <QTest>

#include "gui/browser_dialogs.h"
#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"
#include "platform/host.h"
#include "tests/browser/dialog_script.h"
#include "tests/testkit/temp_drive.h"

using zel::browser::test::FinishLabelEdit;
using zel::browser::test::WithModal;
using zel::gui::ShowDirectoryPicker;
using zel::testkit::TempDrive;

namespace {

// The id clicked to accept; each case expects the picker to return the folder it shows.
constexpr int kChoose = 1;
namespace ids = zel::gui::browser_dialog;
constexpr int kCancel = ids::kCloseButton;
constexpr int kMkdir = ids::kNewDirectoryButton;

// Control finds the push button with that id in the dialog.
void Click(QDialog& dialog, int id) { zel::gui::Control<QPushButton>(dialog, id)->click(); }
QString PathShown(QDialog& dialog) {
  return zel::gui::Control<QLineEdit>(dialog, ids::kPathDisplay)->text();
}

}  // namespace

class DirectoryPickerTest : public QObject {
  Q_OBJECT

 private slots:
  // Three start folders, checked against the path shown and the path returned: a folder that
  // exists, an empty start that falls back to the current directory, and a folder that does not
  // exist, which shows nothing and returns a lone backslash.
  void startFolders() {
    TempDrive drive('C');
    drive.MakeDir("work\\out");
    const struct {
      const char* start;
      const char* shown;
      const char* chosen;
    } cases[] = {
        {"C:\\work\\out\\", "C:\\work\\out\\", "C:\\work\\out\\"},
        {"", "C:\\work\\", "C:\\work\\"},
        {"C:\\work\\missing\\", "", "\\"},
    };
    for (const auto& c : cases) {
      // Set before every case because the empty start is expected to resolve to C:\work\.
      QVERIFY(zel::platform::SetCurrentDirectory("C:\\work"));
      const auto chosen = WithModal(
          [&](QDialog& dialog) {
            QCOMPARE(PathShown(dialog), QString(c.shown));
            Click(dialog, kChoose);
          },
          [&] { return ShowDirectoryPicker(nullptr, c.start); });
      QCOMPARE(chosen, std::optional<std::string>(c.chosen));
    }
    const auto cancelled = WithModal([&](QDialog& dialog) { Click(dialog, kCancel); },
                                     [&] { return ShowDirectoryPicker(nullptr, "C:\\work\\"); });
    // Closing through the close button gives no path at all rather than an empty one.
    QCOMPARE(cancelled, std::nullopt);
  }

  // The new-folder button followed by a label edit renames the folder it just made.
  void mkdirNameAndEnterMakeTheChosenFolder() {
    TempDrive drive('C');
    drive.MakeDir("work\\out");
    const auto chosen = WithModal(
        [&](QDialog& dialog) {
          Click(dialog, kMkdir);
          FinishLabelEdit(*zel::gui::Control<QTreeWidget>(dialog, ids::kTree), "resized");
          QCOMPARE(PathShown(dialog), QString("C:\\work\\out\\resized\\"));
          Click(dialog, kChoose);
        },
        [&] { return ShowDirectoryPicker(nullptr, "C:\\work\\out\\"); });
    QCOMPARE(chosen, std::optional<std::string>("C:\\work\\out\\resized\\"));
    QVERIFY(drive.Exists("work\\out\\resized"));
    // The default name the folder was made with is gone, so the edit renamed the folder instead of
    // making a second one.
    QVERIFY(!drive.Exists("work\\out\\NewDir"));
  }
};

QTEST_MAIN(DirectoryPickerTest)
#include "directory_picker_test.moc"
