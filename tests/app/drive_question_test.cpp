// Albums from Windows in the desktop program: a drive letter that the album's missing pictures
// lie on is asked for once, answered through the directory picker with a guess already chosen,
// and remembered for the next start; the drive table shows and changes the letters.
#define QTEST_QPA_MOUSE_HANDLING
#include "app/drive_question.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <string>

#include "album/picture_lookup.h"
#include "album/zel_document.h"
#include "app/drive_table_dialog.h"
#include "app/main_dialog.h"
#include "cmdline/program_options.h"
#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"
#include "imageout/picture_writer.h"
#include "platform/drive_settings.h"
#include "platform/host.h"
#include "tests/album/zel_bytes.h"
#include "tests/testkit/temp_drive.h"

using namespace zel;
using namespace zel::app;
using namespace zel::gui;

namespace {

constexpr int kPickerChoose = 1;
constexpr int kPickerPath = zel::gui::browser_dialog::kPathDisplay;

// Runs `script` on the first modal window for which `wanted` holds, once it shows, for as long
// as it lives; a dialog the script leaves open is closed after a while, so that a failing test
// cannot hang.
class WhenShows {
 public:
  WhenShows(std::function<bool(QWidget&)> wanted, std::function<void(QWidget&)> script)
      : wanted_(std::move(wanted)), script_(std::move(script)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(5);
  }
  int Runs() const { return runs_; }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !wanted_(*modal)) return;
    timer_.stop();
    ++runs_;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      QTimer::singleShot(20000, dialog, [dialog] { dialog->done(-99); });
    }
    script_(*modal);
  }
  std::function<bool(QWidget&)> wanted_;
  std::function<void(QWidget&)> script_;
  QTimer timer_;
  int runs_ = 0;
};

bool IsQuestion(QWidget& window) { return qobject_cast<QMessageBox*>(&window) != nullptr; }
bool IsPicker(QWidget& window) {
  return !IsQuestion(window) && Control<QLineEdit>(window, kPickerPath) != nullptr;
}

// Presses the question's button of `role`.
void Answer(QWidget& window, QMessageBox::ButtonRole role) {
  auto& box = static_cast<QMessageBox&>(window);
  for (QAbstractButton* button : box.buttons()) {
    if (box.buttonRole(button) == role) return button->click();
  }
}

// Takes the folder the picker shows first, which must be `shown`.
void TakeShownFolder(QWidget& picker, const QString& shown) {
  QCOMPARE(Control<QLineEdit>(picker, kPickerPath)->text(), shown);
  Control<QPushButton>(picker, kPickerChoose)->click();
}

void WriteJpeg(const testkit::TempDrive& drive, const std::string& relative, int width) {
  QVERIFY(drive.MakeDir(std::string(platform::DirectoryPart(relative))));
  QCOMPARE(WritePictureFile(OutputFormat::kJpeg, drive.ProgramPath(relative), nullptr, 0,
                            MakeDib(width, 20, 24, 0)),
           WriteResult::kWritten);
}

// The drives as the programs map them at start: nothing but what the settings say.
void StartAgain() {
  platform::ResetDrives();
  CLI::App cli{"", "zelresize"};
  cmdline::ProgramOptions options(cli);
  char name[] = "zelresize";
  char* argv[] = {name};
  QCOMPARE(options.Parse(1, argv), std::nullopt);
}

}  // namespace

class DriveQuestionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(settings_.isValid());
    qputenv("XDG_CONFIG_HOME", settings_.path().toUtf8());
    platform::UnmapDrive('C');
    platform::UnmapDrive('E');
  }
  void cleanup() {
    QFile::remove(settings_.path() + "/zelresize/drives");
    platform::UnmapDrive('C');
    platform::UnmapDrive('E');
  }

  void guessesFromWhereTheAlbumIsNow() {
    const struct {
      const char* recorded;
      const char* present;
      char letter;
      const char* guess;
    } cases[] = {
        {"C:\\photos\\trip.zel", "Z:\\home\\me\\photos\\trip.zel", 'C', "Z:\\home\\me\\"},
        {"C:\\Photos\\TRIP.ZEL", "Z:\\home\\me\\photos\\trip.zel", 'C', "Z:\\home\\me\\"},
        // A folder renamed on the way, or another drive than the album's: its present folder.
        {"C:\\photos\\trip.zel", "Z:\\home\\me\\fotos\\trip.zel", 'C', "Z:\\home\\me\\fotos\\"},
        {"C:\\photos\\trip.zel", "Z:\\home\\me\\photos\\trip.zel", 'D', "Z:\\home\\me\\photos\\"},
        {"C:\\trip.zel", "Z:\\trip.zel", 'C', "Z:\\"},
    };
    for (const auto& c : cases) {
      QCOMPARE(GuessDriveFolder(c.letter, c.recorded, c.present), std::string(c.guess));
    }
  }

  void anUnmappedDriveIsAskedForOnceAndRemembered() {
    testkit::TempDrive drive('D');
    // C:\photos\trip.zel, copied to D:\home\me\photos: its own picture is found by the move, the
    // one from C:\camera only once C: stands for D:\home\me.
    const test::Bytes bytes = test::ZelFile(test::HeaderParams(1, "Trip", "C:\\photos\\trip.zel"),
                                            {test::ItemParams(1, "C:\\photos\\trip\\001.jpg"),
                                             test::ItemParams(1, "C:\\camera\\002.jpg")});
    QVERIFY(drive.WriteFile("home\\me\\photos\\trip.zel", bytes));
    WriteJpeg(drive, "home\\me\\photos\\trip\\001.jpg", 40);
    WriteJpeg(drive, "home\\me\\camera\\002.jpg", 60);

    JobSettings settings;
    AppState state;
    InitJobSettings(settings, state);
    ZelPictureDocument album;
    album.SetThumbnailEdge(MainDialog::kThumbnailEdge);
    MainDialog dialog(settings, state, album);
    dialog.show();
    {
      const WhenShows question(IsQuestion, [](QWidget& box) {
        QVERIFY2(box.windowTitle().contains(QStringLiteral("C:")), qPrintable(box.windowTitle()));
        Answer(box, QMessageBox::AcceptRole);
      });
      const WhenShows picker(IsPicker,
                             [](QWidget& window) { TakeShownFolder(window, "D:\\home\\me\\"); });
      dialog.OpenDroppedFile("D:\\home\\me\\photos\\trip.zel");
      QCOMPARE(question.Runs(), 1);
      QCOMPARE(picker.Runs(), 1);
    }

    const std::string folder = drive.Root() + "/home/me";
    QCOMPARE(platform::DriveRoot('C'), std::optional<std::string>(folder));
    // Shown again, the picture from C: has its thumbnail.
    QCOMPARE(album.Count(), 2u);
    QVERIFY(album.BuildPictureInfo(1));
    QCOMPARE(album.Fields().width->GetInt(*album.ItemRecord(1)), 60);

    // Opened again, nothing is asked.
    {
      const WhenShows question(IsQuestion,
                               [](QWidget& box) { Answer(box, QMessageBox::RejectRole); });
      dialog.OpenDroppedFile("D:\\home\\me\\photos\\trip.zel");
      QCOMPARE(question.Runs(), 0);
    }

    StartAgain();
    QCOMPARE(platform::DriveRoot('C'), std::optional<std::string>(folder));
  }

  void aLetterNotChosenIsNotAskedForAgain() {
    testkit::TempDrive drive('D');
    QVERIFY(drive.WriteFile("a.zel", test::ZelFile(test::HeaderParams(0, "", "D:\\a.zel"),
                                                   {test::ItemParams(1, "C:\\x.jpg")})));
    JobSettings settings;
    AppState state;
    InitJobSettings(settings, state);
    ZelPictureDocument album;
    MainDialog dialog(settings, state, album);
    dialog.show();
    const WhenShows first(IsQuestion, [](QWidget& box) { Answer(box, QMessageBox::RejectRole); });
    dialog.OpenDroppedFile("D:\\a.zel");
    QCOMPARE(first.Runs(), 1);
    const WhenShows second(IsQuestion, [](QWidget& box) { Answer(box, QMessageBox::RejectRole); });
    dialog.OpenDroppedFile("D:\\a.zel");
    QCOMPARE(second.Runs(), 0);
    QCOMPARE(platform::DriveRoot('C'), std::nullopt);
    QVERIFY(!QFile::exists(settings_.path() + "/zelresize/drives"));
  }

  void anOutputFolderOnAnUnmappedDriveIsRefused() {
    testkit::TempDrive drive('D');
    WriteJpeg(drive, "photos\\p.jpg", 40);
    ZelPictureDocument album;
    QVERIFY(album.AddItem("D:\\photos\\p.jpg") != ZelDocument::kNoItem);
    QCOMPARE(album.Save("D:\\photos\\trip.zel"), AlbumResult::kDone);
    JobSettings settings;
    AppState state;
    InitJobSettings(settings, state);
    MainDialog dialog(settings, state, album);
    dialog.show();
    dialog.OpenDroppedFile("D:\\photos\\trip.zel");
    settings.outputDirectory = "E:\\out\\";
    dialog.ShowSettings();
    QString told;
    const WhenShows refusal(IsQuestion, [&told](QWidget& box) {
      told = static_cast<QMessageBox&>(box).text();
      Answer(box, QMessageBox::AcceptRole);
    });
    dialog.Execute();
    QCOMPARE(refusal.Runs(), 1);
    QVERIFY2(told.contains(QStringLiteral("E:\\out\\")) && told.contains(QStringLiteral("E:")) &&
                 told.contains(QString::fromUtf8("ドライブの割り当て")),
             qPrintable(told));
    QVERIFY(!drive.Exists("photos\\RS_trip.zel"));
  }

  void theDriveTableMapsAndLetsGo() {
    testkit::TempDrive drive('D');
    QVERIFY(drive.MakeDir("win\\e"));
    DriveTableDialog table;
    table.show();
    table.Refresh('E');
    QCOMPARE(table.Table()->topLevelItemCount(), 26);
    QVERIFY(!table.ReleaseButton()->isEnabled());
    {
      // A letter that stands for nothing yet starts the picker in the current folder.
      const testkit::CurrentFolder current(drive, "win\\e");
      const WhenShows picker(IsPicker,
                             [](QWidget& window) { TakeShownFolder(window, "D:\\win\\e\\"); });
      table.ChooseButton()->click();
      QCOMPARE(picker.Runs(), 1);
    }
    const std::string folder = drive.Root() + "/win/e";
    QCOMPARE(platform::DriveRoot('E'), std::optional<std::string>(folder));
    const QTreeWidgetItem* row = table.Table()->topLevelItem('E' - 'A');
    QCOMPARE(row->text(1), QString::fromStdString(folder));
    QCOMPARE(row->text(2), QString::fromUtf8("使う"));
    QVERIFY(table.Changed());

    QVERIFY(table.ReleaseButton()->isEnabled());
    table.ReleaseButton()->click();
    QCOMPARE(platform::DriveRoot('E'), std::nullopt);
    const auto remembered = platform::ReadRememberedDrives();
    QVERIFY(remembered && remembered->mappings.empty());
    // The built-in Z: cannot be let go.
    table.Refresh('Z');
    QVERIFY(!table.ReleaseButton()->isEnabled());
  }

 private:
  QTemporaryDir settings_;
};

QTEST_MAIN(DriveQuestionTest)
#include "drive_question_test.moc"
