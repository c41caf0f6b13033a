// Dialog 101 as a person meets it: start values, the Y-follows-X rule, opening and dropping
// albums (and refusing those that cannot be read), the output settings reaching a job or refused
// before it, the summary at a job's end, and a job stopped from its progress window.
#define QTEST_QPA_MOUSE_HANDLING
#include "app/main_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "album/title_reader.h"
#include "album/zel_document.h"
#include "app/job_report.h"
#include "app/progress_window.h"
#include "gui/dialog_builder.h"
#include "gui/look.h"
#include "gui/templates/dialog_templates.h"
#include "imageout/bmp_writer.h"
#include "platform/host.h"
#include "tests/browser/dialog_script.h"
#include "tests/testkit/temp_drive.h"

using namespace zel;
using namespace zel::app;
using namespace zel::gui;
namespace main_ids = zel::gui::main_dialog;
namespace browser_ids = zel::gui::browser_dialog;
namespace jpeg_ids = zel::gui::jpeg_settings_dialog;
namespace method_ids = zel::gui::resize_method_dialog;
namespace progress_ids = zel::gui::progress_dialog;
using zel::browser::test::WithModal;

namespace {

// A picture whose pixel (x, y) has the colour bgr(x, y) (blue, green, red), as a BMP file.
void WritePicture(const testkit::TempDrive& drive, std::string_view name, int width, int height,
                  const std::function<std::uint32_t(int, int)>& bgr) {
  DibImage picture = MakeDib(width, height, 24, 0);
  for (std::uint32_t y = 0; y < picture.AbsHeight(); ++y) {
    std::uint8_t* line = picture.LineFromTop(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = bgr(x, static_cast<int>(y));
      line[3 * x] = colour & 0xFF;
      line[3 * x + 1] = (colour >> 8) & 0xFF;
      line[3 * x + 2] = (colour >> 16) & 0xFF;
    }
  }
  QCOMPARE(WriteBmpFile(drive.ProgramPath(name), nullptr, 0, picture), WriteResult::kWritten);
}

// A picture of one colour.
void WritePicture(const testkit::TempDrive& drive, std::string_view name, int width, int height,
                  std::uint32_t bgr) {
  WritePicture(drive, name, width, height, [bgr](int, int) { return bgr; });
}

// The bytes of a host file; empty when it cannot be read.
QByteArray FileBytes(const std::string& hostPath) {
  QFile file(QString::fromStdString(hostPath));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An album C:\photos\trip.zel of `count` pictures, titled "Summer", with the given cover.
std::string MakeAlbum(const testkit::TempDrive& drive, int count, std::int32_t cover = 0,
                      int side = 120) {
  drive.MakeDir("photos");
  ZelPictureDocument album;
  for (int i = 0; i < count; ++i) {
    const std::string name = "photos\\p" + std::to_string(i) + ".bmp";
    WritePicture(drive, name, side, side * 3 / 4, 0x2040C0);
    // An album that cannot be made is no album: opening it fails the test.
    if (album.AddItem(drive.ProgramPath(name)) == ZelDocument::kNoItem) return {};
  }
  album.SetCoverIndex(cover);
  album.SetTitle("Summer");
  const std::string path = drive.ProgramPath("photos\\trip.zel");
  if (album.Save(path) != AlbumResult::kDone) qFatal("cannot save %s", path.c_str());
  return path;
}

// A Zel album whose title claims more bytes than its header holds, and no items.
std::string AlbumWithOverlongTitle() {
  std::string bytes = "-ZELFile V1.00-\r";
  // The header's marker and size, the title's keyword and length, the end marker twice.
  for (std::uint32_t word : {0xFFFFFFFFu, 8u, 2u, 40u, 0xFFFF0000u, 0xFFFF0000u}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(word >> shift));
  }
  return bytes;
}

// Types text as an input method commits it: the only way Japanese reaches a field in a test.
void Commit(QLineEdit& field, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(&field, &event);
}

// Drops files on a widget as the desktop does.
void DropFiles(QWidget& target, const QStringList& hostPaths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : hostPaths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPoint at = target.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &drop);
}

// The row named `name` of the open-album dialog's list, focused and selected.
void FocusAlbum(QDialog& dialog, const QString& name) {
  auto* list = Control<QTreeWidget>(dialog, browser_ids::kFileList);
  const auto rows = list->findItems(name, Qt::MatchExactly);
  QVERIFY2(rows.size() == 1, qPrintable(name));
  list->setCurrentItem(rows.front());
}

void ClickIn(QDialog& dialog, int id) {
  QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
}

// What a box of the program said.
struct BoxSeen {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption;
  QString text;
  QString details;
};

// Runs `act`, pressing OK in every box with an OK button that shows meanwhile (questions are left
// to their own scripts); the boxes answered, in order.
std::vector<BoxSeen> AnsweringBoxes(const std::function<void()>& act) {
  std::vector<BoxSeen> seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->button(QMessageBox::Ok)) return;
    seen.push_back({box->icon(), box->windowTitle(), box->text(), box->detailedText()});
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  poll.start(0);
  act();
  return seen;
}

// Calls `shown` with each progress window of `owner` as it shows, before it paints.
class WhenWindowShows : public QObject {
 public:
  WhenWindowShows(QWidget& owner, std::function<void(ProgressWindow&)> shown)
      : shown_(std::move(shown)) {
    owner.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildPolished) {
      auto* window = qobject_cast<ProgressWindow*>(static_cast<QChildEvent*>(event)->child());
      if (window) shown_(*window);
    }
    return false;
  }

 private:
  std::function<void(ProgressWindow&)> shown_;
};

// Every file and folder below the drive's root, as host paths relative to it.
QStringList EntriesOf(const testkit::TempDrive& drive) {
  QStringList entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.Root())) {
    entries << QString::fromStdString(std::filesystem::relative(entry.path(), drive.Root()));
  }
  entries.sort();
  return entries;
}

// A folder of the drive that nothing can be written to, for as long as it lives: a read-only
// file system mounted on it where this machine allows it, else a folder without write permission
// (which does not hold back root). Usable() says whether either holds.
class UnwritableFolder {
 public:
  UnwritableFolder(const testkit::TempDrive& drive, const std::string& relative)
      : host_(drive.HostPath(relative)) {
    drive.MakeDir(relative);
    mounted_ =
        std::system(("mount -t tmpfs -o ro,size=64k tmpfs '" + host_ + "' 2>/dev/null").c_str()) ==
        0;
    if (!mounted_) {
      std::filesystem::permissions(
          host_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    usable_ = mounted_ || !drive.WriteFile(relative + "\\probe", std::string("x"));
  }
  ~UnwritableFolder() {
    if (mounted_) static_cast<void>(std::system(("umount '" + host_ + "'").c_str()));
    std::filesystem::permissions(host_, std::filesystem::perms::owner_all);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  bool Usable() const { return usable_; }
  // How the system says why a file cannot be made there.
  QString Reason() const {
    return QString::fromUtf8(mounted_ ? "読み取り専用のファイルシステムです"
                                      : "アクセスが許可されていません");
  }

 private:
  std::string host_;
  bool mounted_ = false;
  bool usable_ = false;
};

}  // namespace

class MainDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testkit::TempDrive> drive_;
  JobSettings settings_;
  AppState state_;
  std::unique_ptr<ZelPictureDocument> album_;
  std::unique_ptr<MainDialog> dialog_;

  template <class W>
  W& Get(int id) {
    W* control = Control<W>(*dialog_, id);
    if (!control) qFatal("no control %d", id);
    return *control;
  }
  QLineEdit& Field(int id) { return Get<QLineEdit>(id); }
  void Click(int id) { QTest::mouseClick(&Get<QPushButton>(id), Qt::LeftButton); }
  // Presses 実行 and handles events until the job it started has ended and its boxes are gone.
  void RunJob() {
    Click(main_ids::kExecute);
    QVERIFY(QTest::qWaitFor([&] { return !dialog_->JobRunning(); }, 120000));
  }
  QString HostPath(std::string_view relative) {
    return QString::fromStdString(drive_->HostPath(relative));
  }

 private slots:
  void initTestCase() { SetUpLook(*qApp); }

  void init() {
    drive_ = std::make_unique<testkit::TempDrive>('C');
    InitJobSettings(settings_, state_);
    album_ = std::make_unique<ZelPictureDocument>();
    album_->SetThumbnailEdge(MainDialog::kThumbnailEdge);
    dialog_ = std::make_unique<MainDialog>(settings_, state_, *album_);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
  }

  void cleanup() {
    dialog_.reset();
    album_.reset();
    drive_.reset();
  }

  void showsTheStartValues() {
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("ZelResize Ｂｅｔａ ００１"));
    QCOMPARE(Field(main_ids::kWidth).text(), QStringLiteral("50"));
    QCOMPARE(Field(main_ids::kHeight).text(), QStringLiteral("50"));
    QVERIFY(!Field(main_ids::kHeight).isEnabled());  // percent and the aspect kept: Y follows X
    QCOMPARE(Get<QComboBox>(main_ids::kSizeUnit).currentText(), QStringLiteral("％"));
    QVERIFY(Get<QCheckBox>(main_ids::kKeepAspect).isChecked());
    QCOMPARE(Get<QComboBox>(main_ids::kOutputFormat).currentText(), QStringLiteral("JPEG"));
    QCOMPARE(Field(main_ids::kOutputDirectory).text(), QString());
    QCOMPARE(Field(main_ids::kBaseFileName).text(), QStringLiteral("OutGrp"));
    QCOMPARE(Field(main_ids::kStartNumber).text(), QStringLiteral("0"));
    QCOMPARE(Field(main_ids::kOutputAlbumFileName).text(), QStringLiteral("Resize.zel"));
    QCOMPARE(Field(main_ids::kOutputAlbumTitle).text(), QString());
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QString());
    QCOMPARE(Field(main_ids::kAlbumTitle).text(), QString());
    QCOMPARE(Get<QTreeWidget>(main_ids::kItems).topLevelItemCount(), 0);
    QVERIFY(!Get<QPushButton>(main_ids::kEdit).isEnabled());

    bool shown = false;
    WithModal(
        [&](QDialog& resizeMethod) {
          QCOMPARE(Control<QComboBox>(resizeMethod, method_ids::kMethodList)->currentText(),
                   QStringLiteral("キュービックコンボリューション法"));
          QTest::keyClick(&resizeMethod, Qt::Key_Escape);
          shown = true;
        },
        [&] { Click(main_ids::kResizeMethodButton); });
    QVERIFY(shown);
    shown = false;
    WithModal(
        [&](QDialog& jpeg) {
          QCOMPARE(Control<QLineEdit>(jpeg, jpeg_ids::kQualityField)->text(), QStringLiteral("80"));
          QCOMPARE(Control<QLineEdit>(jpeg, jpeg_ids::kSmoothingField)->text(),
                   QStringLiteral("80"));
          QCOMPARE(Control<QSlider>(jpeg, jpeg_ids::kQualityBar)->value(), 80);
          QCOMPARE(Control<QSlider>(jpeg, jpeg_ids::kSmoothingBar)->value(), 80);
          QTest::keyClick(&jpeg, Qt::Key_Escape);
          shown = true;
        },
        [&] { Click(main_ids::kJpegSettingsButton); });
    QVERIFY(shown);
  }

  void yFollowsXWhilePercentAndAspectAreChosen() {
    QLineEdit& x = Field(main_ids::kWidth);
    QLineEdit& y = Field(main_ids::kHeight);
    QCheckBox& aspect = Get<QCheckBox>(main_ids::kKeepAspect);
    QComboBox& unit = Get<QComboBox>(main_ids::kSizeUnit);
    x.clear();
    QTest::keyClicks(&x, "30");
    QCOMPARE(y.text(), QStringLiteral("30"));  // shown as it is typed while Y follows

    QTest::mouseClick(&aspect, Qt::LeftButton);  // off: Y free again, unchanged
    QVERIFY(y.isEnabled());
    QCOMPARE(y.text(), QStringLiteral("30"));
    y.clear();
    QTest::keyClicks(&y, "70");
    QTest::keyClicks(&x, "5");
    QCOMPARE(y.text(), QStringLiteral("70"));
    QTest::mouseClick(&aspect, Qt::LeftButton);  // on again: Y shows X
    QVERIFY(!y.isEnabled());
    QCOMPARE(y.text(), QStringLiteral("305"));

    // In dots Y is its own, aspect kept or not.
    unit.setCurrentIndex(1);
    emit unit.activated(1);
    QVERIFY(y.isEnabled());
    QTest::mouseClick(&aspect, Qt::LeftButton);
    QVERIFY(y.isEnabled());
    QTest::mouseClick(&aspect, Qt::LeftButton);
    QVERIFY(y.isEnabled());
    y.clear();
    QTest::keyClicks(&y, "480");
    unit.setCurrentIndex(0);
    emit unit.activated(0);
    QVERIFY(!y.isEnabled());
    QCOMPARE(y.text(), QStringLiteral("305"));

    dialog_->CollectSettings();
    QCOMPARE(settings_.targetWidth, 305u);
    QCOMPARE(settings_.targetHeight, 305u);
    QCOMPARE(settings_.sizeUnit, 0);
    QCOMPARE(settings_.keepAspect, 1);
  }

  void opensTheFirstDroppedFileWhenItIsAnAlbum() {
    MakeAlbum(*drive_, 2);
    drive_->WriteFile("photos\\a.jpg", std::string("not a picture"));
    drive_->WriteFile("photos\\TRIP2.ZEL", *drive_->ReadFile("photos\\trip.zel"));

    DropFiles(*dialog_, {HostPath("photos\\a.jpg")});
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QString());
    QCOMPARE(album_->Count(), 0u);

    DropFiles(*dialog_, {HostPath("photos\\TRIP2.ZEL"), HostPath("photos\\a.jpg"),
                         HostPath("photos\\trip.zel")});
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QStringLiteral("TRIP2.ZEL"));
    QCOMPARE(Field(main_ids::kAlbumTitle).text(), QStringLiteral("Summer"));
    QCOMPARE(album_->Count(), 2u);
    QCOMPARE(Field(main_ids::kOutputAlbumFileName).text(), QStringLiteral("RS_TRIP2.ZEL"));
    QCOMPARE(Field(main_ids::kOutputAlbumTitle).text(), QStringLiteral("Resize:Summer"));
  }

  // The program's argument as a file manager or a shell gives it, in UTF-8.
  void theArgumentOpensTheAlbumItNames_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("name");
    QTest::newRow("program path") << QStringLiteral("C:\\写真\\trip.zel") << "trip.zel";
    QTest::newRow("host path") << QStringLiteral("{root}/写真/trip.zel") << "trip.zel";
    QTest::newRow("relative") << QStringLiteral("写真/TRIP.ZEL") << "trip.zel";
    QTest::newRow("not an album") << QStringLiteral("写真/p0.bmp") << "";
    QTest::newRow("no such album") << QStringLiteral("写真/none.zel") << "";
  }

  // An album that is not, or a name the program cannot hold, is refused in a box that says why.

  void theArgumentOpensTheAlbumItNames() {
    QFETCH(QString, argument);
    QFETCH(QString, name);
    MakeAlbum(*drive_, 1);
    const std::string photos = "\x8e\xca\x90\x5e";  // 写真
    drive_->WriteFile(photos + "\\trip.zel", *drive_->ReadFile("photos\\trip.zel"));
    drive_->WriteFile(photos + "\\p0.bmp", *drive_->ReadFile("photos\\p0.bmp"));
    testkit::CurrentFolder current(*drive_, "");
    argument.replace(QStringLiteral("{root}"), QString::fromStdString(drive_->Root()));
    const auto boxes = AnsweringBoxes([&] { dialog_->OpenArgument(argument.toStdString()); });
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), name);
    QCOMPARE(album_->Count(), name == QStringLiteral("trip.zel") ? 1u : 0u);
    // A file that is no album is ignored, as a drop of it is; a missing album is told.
    if (argument.endsWith(QStringLiteral("none.zel"))) {
      QCOMPARE(boxes.size(), 1u);
      QVERIFY2(boxes[0].text.contains(QStringLiteral("ファイルがありません")),
               qPrintable(boxes[0].text));
    } else {
      QCOMPARE(boxes.size(), 0u);
    }
  }

  // An album that cannot be read whole is refused with its reason; the album that was open stays,
  // with the settings it gave.
  void anAlbumThatCannotBeReadKeepsTheOpenOne_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("cut short") << "cut"
                               << "途中で終わっています";
    QTest::newRow("damaged") << "damaged"
                             << "アルバムが壊れています。\nZel";
    QTest::newRow("empty") << "empty"
                           << "ZelアルバムでもGFIインデックスファイルでもありません";
    QTest::newRow("not an album") << "text"
                                  << "ZelアルバムでもGFIインデックスファイルでもありません";
    QTest::newRow("FIFO") << "fifo"
                          << "ファイルを開けません。普通のファイルではない";
    QTest::newRow("folder") << "folder"
                            << "フォルダです";
    QTest::newRow("missing") << "missing"
                             << "ファイルがありません";
  }

  void anAlbumThatCannotBeReadKeepsTheOpenOne() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 2), true);
    Field(main_ids::kOutputDirectory).setText(QStringLiteral("C:\\out\\"));
    dialog_->CollectSettings();
    const std::string whole = *drive_->ReadFile("photos\\trip.zel");
    const std::string bad = "photos\\bad.zel";
    if (kind == QStringLiteral("cut")) {
      drive_->WriteFile(bad, whole.substr(0, whole.size() - 8));  // without its end markers
    } else if (kind == QStringLiteral("damaged")) {
      drive_->WriteFile(bad, AlbumWithOverlongTitle());
    } else if (kind == QStringLiteral("empty")) {
      drive_->WriteFile(bad, std::string());
    } else if (kind == QStringLiteral("text")) {
      drive_->WriteFile(bad, std::string("a shopping list\n"));
    } else if (kind == QStringLiteral("fifo")) {
      QCOMPARE(std::system(("mkfifo '" + drive_->HostPath(bad) + "'").c_str()), 0);
    } else if (kind == QStringLiteral("folder")) {
      drive_->MakeDir(bad);
    }

    const auto boxes = AnsweringBoxes([&] { DropFiles(*dialog_, {HostPath(bad)}); });
    QCOMPARE(boxes.size(), 1u);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("「C:\\photos\\bad.zel」を開けません。")),
             qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(why), qPrintable(boxes[0].text));
    QVERIFY(boxes[0].text.endsWith(QStringLiteral("開いていたアルバムはそのままです。")));
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QStringLiteral("trip.zel"));
    QCOMPARE(Field(main_ids::kAlbumTitle).text(), QStringLiteral("Summer"));
    QCOMPARE(album_->Count(), 2u);
    QCOMPARE(album_->GetFileName(), std::string_view(drive_->ProgramPath("photos\\trip.zel")));
    QCOMPARE(Get<QTreeWidget>(main_ids::kItems).topLevelItemCount(), 2);
    QCOMPARE(Field(main_ids::kOutputDirectory).text(), QStringLiteral("C:\\out\\"));
    QCOMPARE(Field(main_ids::kOutputAlbumFileName).text(), QStringLiteral("RS_trip.zel"));
  }

  // A name that the program's text cannot hold (here the é of café) opens no album, and the box
  // says which character; from the command line of a file manager, and dropped.
  void anAlbumNameWithoutProgramFormIsTold_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("argument") << false;
    QTest::newRow("dropped") << true;
  }

  void anAlbumNameWithoutProgramFormIsTold() {
    QFETCH(bool, dropped);
    MakeAlbum(*drive_, 1);
    std::filesystem::create_directories(drive_->Root() + "/café");
    std::filesystem::copy_file(drive_->HostPath("photos\\trip.zel"),
                               drive_->Root() + "/café/x.zel");
    const QString path = QString::fromStdString(drive_->Root() + "/café/x.zel");
    const auto boxes = AnsweringBoxes([&] {
      if (dropped) {
        DropFiles(*dialog_, {path});
      } else {
        dialog_->OpenArgument(path.toStdString());
      }
    });
    QCOMPARE(boxes.size(), 1u);
    QCOMPARE(boxes[0].caption, QStringLiteral("アルバムを開けません"));
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("「%1」を開けません。").arg(path)),
             qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("「é」は、アルバムの文字コード（CP932）にない")),
             qPrintable(boxes[0].text));
    QCOMPARE(album_->Count(), 0u);
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QString());
    QVERIFY(dialog_->isVisible());
  }

  void openResetsTheOutputFolderAndADropKeepsIt() {
    MakeAlbum(*drive_, 1);
    drive_->MakeDir("other");
    Field(main_ids::kOutputDirectory).setText(QStringLiteral("C:\\other\\"));
    dialog_->CollectSettings();
    // 閉じる opens nothing; the next opening starts in the folder the last one left.
    const auto chooseTrip = [&](int button) {
      WithModal(
          [&](QDialog& open) {
            FocusAlbum(open, QStringLiteral("trip.zel"));
            ClickIn(open, button);
          },
          [&] { Click(main_ids::kOpen); });
    };
    QVERIFY(platform::SetCurrentDirectory("C:\\photos"));
    chooseTrip(browser_ids::kCloseButton);
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QString());
    QCOMPARE(Field(main_ids::kOutputDirectory).text(), QStringLiteral("C:\\other\\"));
    QVERIFY(platform::SetCurrentDirectory("C:\\other"));
    chooseTrip(browser_ids::kOpenButton);
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QStringLiteral("trip.zel"));
    QCOMPARE(Field(main_ids::kAlbumTitle).text(), QStringLiteral("Summer"));
    QCOMPARE(Get<QTreeWidget>(main_ids::kItems).topLevelItemCount(), 1);
    QCOMPARE(Field(main_ids::kOutputDirectory).text(), QStringLiteral("C:\\photos\\"));
    QCOMPARE(Field(main_ids::kOutputAlbumFileName).text(), QStringLiteral("RS_trip.zel"));

    Field(main_ids::kOutputDirectory).setText(QStringLiteral("C:\\other\\"));
    dialog_->CollectSettings();
    DropFiles(*dialog_, {HostPath("photos\\trip.zel")});
    QCOMPARE(Field(main_ids::kOutputDirectory).text(), QStringLiteral("C:\\other\\"));
    QCOMPARE(Field(main_ids::kAlbumFileName).text(), QStringLiteral("trip.zel"));

    // An empty output folder takes the dropped album's.
    Field(main_ids::kOutputDirectory).clear();
    dialog_->CollectSettings();
    settings_.outputDirectory.clear();
    DropFiles(*dialog_, {HostPath("photos\\trip.zel")});
    QCOMPARE(Field(main_ids::kOutputDirectory).text(), QStringLiteral("C:\\photos\\"));
  }

  void aGfiIndexGivesAZelAlbumName() {
    MakeAlbum(*drive_, 1);
    drive_->WriteFile("photos\\index.gfi",
                      "--- GFI File Ver1.0 ---\r\n<MAIN>\r\nTitle=Trip\r\nNum=1\r\nGet=1\r\n"
                      "<F=1>\r\nFileN=p0.bmp\r\n");
    dialog_->OpenAlbumFile(drive_->ProgramPath("photos\\index.gfi"), true);
    QCOMPARE(album_->Count(), 1u);
    QCOMPARE(Field(main_ids::kOutputAlbumFileName).text(), QStringLiteral("RS_index.zel"));
    QCOMPARE(Field(main_ids::kOutputAlbumTitle).text(), QStringLiteral("Resize:Trip"));
  }

  // The picker starts at the output folder as typed; 選択 shows its choice, ｷｬﾝｾﾙ changes nothing.
  void chooseSetsTheOutputFolder_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("選択") << "C:\\work\\out" << 1 << "C:\\work\\"
                          << "C:\\work\\";
    QTest::newRow("ｷｬﾝｾﾙ") << "C:\\work\\out" << 2 << "C:\\work\\out"
                           << "C:\\work\\out\\";
  }

  void chooseSetsTheOutputFolder() {
    QFETCH(QString, typed);
    QFETCH(int, button);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    drive_->MakeDir("work\\out");
    Field(main_ids::kOutputDirectory).setText(typed);
    QString startedAt;
    WithModal(
        [&](QDialog& picker) {
          startedAt = Control<QLineEdit>(picker, browser_ids::kPathDisplay)->text();
          ClickIn(picker, browser_ids::kParentButton);  // Updir
          ClickIn(picker, button);
        },
        [&] { Click(main_ids::kChooseOutputDirectory); });
    QCOMPARE(startedAt, QStringLiteral("C:\\work\\out\\"));
    QCOMPARE(Field(main_ids::kOutputDirectory).text(), shown);
    QCOMPARE(QString::fromStdString(settings_.outputDirectory), stored);
  }

  // A pending quit ends a long folder listing of the open-album dialog, and closes the dialog.
  // A quit while the open-album dialog lists a large folder closes it there, and the program
  // ends.
  void aQuitEndsTheOpenAlbumDialog() {
    for (int i = 0; i < 3000; ++i) drive_->WriteFile("many\\" + std::to_string(i) + ".zel", "");
    QVERIFY(platform::SetCurrentDirectory("C:\\many"));
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    int rows = -1;
    bool listing = false;
    std::function<void()> quitOnceShown = [&] {
      auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!open) return QTimer::singleShot(0, quitOnceShown);
      listing = !open->isEnabled();
      rows = Control<QTreeWidget>(*open, browser_ids::kFileList)->topLevelItemCount();
      dialog_->RequestQuit();
      QVERIFY(!open->isVisible());
    };
    QTimer::singleShot(0, quitOnceShown);
    Click(main_ids::kOpen);
    QVERIFY(listing);
    QVERIFY2(rows >= 0 && rows < 3000, qPrintable(QString::number(rows)));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(album_->Count(), 0u);
  }

  // Values that would send the job's files out of the output folder, or name an album that the
  // open dialog does not list, are refused before anything is read or written.
  void outputNamesThatLeaveTheFolderAreRefused_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty output folder") << int{main_ids::kOutputDirectory} << ""
                                         << "出力ディレクトリが空です";
    QTest::newRow("blank output folder") << int{main_ids::kOutputDirectory} << "   "
                                         << "出力ディレクトリが空です";
    QTest::newRow("..\\ in the file name") << int{main_ids::kBaseFileName} << "..\\up"
                                           << "ファイル名「..\\up」";
    QTest::newRow("/ in the file name") << int{main_ids::kBaseFileName} << "a/b"
                                        << "ファイル名「a/b」";
    QTest::newRow("..\\ in the album name") << int{main_ids::kOutputAlbumFileName} << "..\\up.zel"
                                            << "「..\\up.zel」";
    QTest::newRow("album name without .zel") << int{main_ids::kOutputAlbumFileName} << "trip"
                                             << "「.zel」で終わる名前";
    QTest::newRow("album name ending in .jpg")
        << int{main_ids::kOutputAlbumFileName} << "OutGrp00000.jpg"
        << "「.zel」で終わる名前";
  }

  void outputNamesThatLeaveTheFolderAreRefused() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, why);
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 2, 0, 40), true);
    drive_->MakeDir("photos\\small");
    // A rooted or relative path would resolve inside the drive, where it is looked for.
    testkit::CurrentFolder current(*drive_, "photos\\small");
    Field(main_ids::kOutputDirectory).setText(QStringLiteral("C:\\photos\\small"));
    Field(field).setText(typed);
    const QStringList before = EntriesOf(*drive_);

    const auto boxes = AnsweringBoxes([&] { RunJob(); });
    QCOMPARE(boxes.size(), 1u);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(boxes[0].text.contains(why), qPrintable(boxes[0].text));
    QVERIFY(boxes[0].text.contains(QStringLiteral("何も書き込んでいません")));
    QCOMPARE(EntriesOf(*drive_), before);
    QVERIFY(dialog_->isEnabled());
    QCOMPARE(Field(field).text(), typed);  // left as typed, to be mended
  }

  // The box at the end of a job: how many pictures of how many went where, each one that did not
  // with its reason, and a job that wrote nothing told as an error.
  void theJobEndsWithItsSummary_data() {
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<int>("named");     // pictures named in the box
    QTest::addColumn<int>("detailed");  // pictures named in its details, 0: no details
    const QString folder = QStringLiteral("出力フォルダ: C:\\photos\\");
    QTest::newRow("all written") << 2 << "" << int(QMessageBox::Information)
                                 << QStringList{"2枚中2枚の画像を書き込みました。", folder,
                                                "アルバム: C:\\photos\\RS_trip.zel"}
                                 << 0 << 0;
    QTest::newRow("one missing picture of three")
        << 3 << "missing" << int(QMessageBox::Warning)
        << QStringList{"3枚中2枚の画像を書き込みました。", folder,
                       "アルバム: C:\\photos\\RS_trip.zel", "書き込めなかった画像:",
                       "2枚目  C:\\photos\\p1.bmp\n    読み込めません: ファイルがありません"}
        << 1 << 0;
    QTest::newRow("X = 0") << 7 << "zero" << int(QMessageBox::Critical)
                           << QStringList{"画像を1枚も書き込めませんでした（7枚中0枚）。",
                                          folder,
                                          "アルバムは作っていません",
                                          "1枚目  C:\\photos\\p0.bmp",
                                          "縮小後の大きさが0か、大きすぎます",
                                          "ほか2件は詳細に示します。"}
                           << kPicturesShownInReport << 7;
    QTest::newRow("read-only folder")
        << 3 << "read-only" << int(QMessageBox::Critical)
        << QStringList{"画像を1枚も書き込めませんでした（3枚中0枚）。",
                       "出力フォルダ: C:\\locked\\", "アルバムは作っていません",
                       "3枚目  C:\\photos\\p2.bmp\n    書き込めません: ファイルを作れません（"}
        << 3 << 0;
  }

  void theJobEndsWithItsSummary() {
    QFETCH(int, pictures);
    QFETCH(QString, situation);
    QFETCH(int, icon);
    QFETCH(QStringList, said);
    QFETCH(int, named);
    QFETCH(int, detailed);
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, pictures, 0, 40), true);
    std::unique_ptr<UnwritableFolder> locked;
    if (situation == QStringLiteral("missing")) {
      std::filesystem::remove(drive_->HostPath("photos\\p1.bmp"));
    } else if (situation == QStringLiteral("zero")) {
      Field(main_ids::kWidth).setText(QStringLiteral("0"));
      Field(main_ids::kHeight).setText(QStringLiteral("0"));
    } else if (situation == QStringLiteral("read-only")) {
      locked = std::make_unique<UnwritableFolder>(*drive_, "locked");
      if (!locked->Usable()) QSKIP("no folder here can be made unwritable");
      Field(main_ids::kOutputDirectory).setText(QStringLiteral("C:\\locked"));
      said << locked->Reason();
    }

    const auto boxes = AnsweringBoxes([&] { RunJob(); });
    QCOMPARE(boxes.size(), 1u);
    const BoxSeen& summary = boxes[0];
    QCOMPARE(summary.caption, QStringLiteral("処理の結果"));
    QCOMPARE(int(summary.icon), icon);
    for (const QString& words : said) {
      QVERIFY2(summary.text.contains(words), qPrintable(words + " not in:\n" + summary.text));
    }
    QCOMPARE(summary.text.count(QStringLiteral("枚目  ")), named);
    QCOMPARE(summary.details.count(QStringLiteral("枚目  ")), detailed);
    QVERIFY(dialog_->isEnabled());
  }

  void aLongJapaneseTitleReachesTheNewAlbum() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 1, 0, 40), true);
    QLineEdit& title = Field(main_ids::kOutputAlbumTitle);
    title.clear();
    const QString forty = QString::fromUtf8("夏の旅行写真").repeated(7).left(40);
    QCOMPARE(forty.size(), 40);
    Commit(title, forty);
    QCOMPARE(title.text(), forty);
    AnsweringBoxes([&] { RunJob(); });

    std::string stored;
    QVERIFY(ReadZelTitle(drive_->ProgramPath("photos\\RS_trip.zel"), nullptr, &stored, 1000) ==
            AlbumResult::kDone);
    QCOMPARE(QString::fromStdString(*platform::Cp932ToUtf8(stored)), forty);
    QCOMPARE(stored.size(), 80u);
  }

  void jpegDetailsOpenNothingWhileBmpIsChosen() {
    QComboBox& format = Get<QComboBox>(main_ids::kOutputFormat);
    format.setCurrentIndex(1);
    // The button does not even look clickable, and is again once JPEG is chosen.
    QVERIFY(!Get<QPushButton>(main_ids::kJpegSettingsButton).isEnabled());
    format.setCurrentIndex(0);
    QVERIFY(Get<QPushButton>(main_ids::kJpegSettingsButton).isEnabled());
    format.setCurrentIndex(1);
    // Should a dialog appear after all, it is closed so that the test ends.
    QWidget* opened = nullptr;
    QTimer::singleShot(0, [&] {
      opened = QApplication::activeModalWidget();
      if (opened) opened->close();
    });
    Click(main_ids::kJpegSettingsButton);
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(settings_.jpegQuality, 80);
  }

  void theCoverRowIsSelectedAndItsThumbnailShows() {
    drive_->MakeDir("photos");
    WritePicture(*drive_, "photos\\grey.bmp", 80, 60, 0x808080);
    WritePicture(*drive_, "photos\\green.bmp", 200, 150, 0x00C000);
    ZelPictureDocument source;
    QVERIFY(source.AddItem(drive_->ProgramPath("photos\\grey.bmp")) != ZelDocument::kNoItem);
    QVERIFY(source.AddItem(drive_->ProgramPath("photos\\green.bmp")) != ZelDocument::kNoItem);
    source.SetCoverIndex(1);
    QCOMPARE(source.Save(drive_->ProgramPath("photos\\cover.zel")), AlbumResult::kDone);

    dialog_->OpenAlbumFile(drive_->ProgramPath("photos\\cover.zel"), true);
    QTreeWidget& list = Get<QTreeWidget>(main_ids::kItems);
    QCOMPARE(list.topLevelItemCount(), 2);
    QCOMPARE(list.topLevelItem(0)->text(1), QStringLiteral("001"));
    QCOMPARE(list.topLevelItem(1)->text(1), QStringLiteral("002"));
    QCOMPARE(list.topLevelItem(1)->text(0),
             QString::fromStdString(drive_->ProgramPath("photos\\green.bmp")));
    QCOMPARE(list.selectedItems(), QList<QTreeWidgetItem*>{list.topLevelItem(1)});
    QCOMPARE(state_.selectedItem, 1u);

    // The 130 x 97 thumbnail sits centred in its square, 16 pixels down.
    const QRect square = dialog_->ThumbnailRect();
    QCOMPARE(square.topLeft(), MapDialogPoint(*dialog_, 1, 20));
    QCOMPARE(square.size(), QSize(130, 130));
    QImage shown = dialog_->grab().toImage();
    QCOMPARE(QColor(shown.pixel(square.center())), QColor(0, 0xC0, 0));
    QVERIFY(QColor(shown.pixel(square.topLeft() + QPoint(65, 5))) != QColor(0, 0xC0, 0));

    list.setCurrentItem(list.topLevelItem(0));
    QCOMPARE(state_.selectedItem, 0u);
    shown = dialog_->grab().toImage();
    QCOMPARE(QColor(shown.pixel(square.center())), QColor(0x80, 0x80, 0x80));
  }

  // The square of the selected item as it shows: the picture fitted and turned by its code, a
  // red-grey placeholder for a picture that cannot be read, an album's cover for an album item.
  void theThumbnailShowsWhatTheItemIs_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("code");
    QTest::addColumn<QColor>("middle");
    QTest::addColumn<QColor>("top");  // 5 pixels down, above a landscape thumbnail
    const QColor green(0, 0xC0, 0);
    const QColor placeholder(200, 100, 100);
    const QColor background = QApplication::palette().color(QPalette::Window);
    QTest::newRow("400 x 300") << "photos\\wide.bmp" << 0 << green << background;
    QTest::newRow("300 x 400, code 1") << "photos\\tall.bmp" << 1 << green << background;
    QTest::newRow("missing picture") << "photos\\gone.bmp" << 0 << placeholder << placeholder;
    QTest::newRow(".ZEL item") << "photos\\INNER.ZEL" << 0 << green << background;
  }

  void theThumbnailShowsWhatTheItemIs() {
    QFETCH(QString, item);
    QFETCH(int, code);
    QFETCH(QColor, middle);
    QFETCH(QColor, top);
    drive_->MakeDir("photos");
    WritePicture(*drive_, "photos\\wide.bmp", 400, 300, 0x00C000);
    WritePicture(*drive_, "photos\\tall.bmp", 300, 400, 0x00C000);
    ZelPictureDocument inner;
    QVERIFY(inner.AddItem(drive_->ProgramPath("photos\\wide.bmp")) != ZelDocument::kNoItem);
    inner.SetCoverIndex(0);
    QCOMPARE(inner.Save(drive_->ProgramPath("photos\\INNER.ZEL")), AlbumResult::kDone);
    ZelPictureDocument source;
    QVERIFY(source.AddItem(drive_->ProgramPath(item.toStdString())) != ZelDocument::kNoItem);
    QVERIFY(source.Fields().transformCode->SetInt(*source.ItemRecord(0), code));
    source.SetCoverIndex(0);
    QCOMPARE(source.Save(drive_->ProgramPath("photos\\one.zel")), AlbumResult::kDone);

    dialog_->OpenAlbumFile(drive_->ProgramPath("photos\\one.zel"), true);
    const QRect square = dialog_->ThumbnailRect();
    const QImage shown = dialog_->grab().toImage();
    QCOMPARE(QColor(shown.pixel(square.center())), middle);
    QCOMPARE(QColor(shown.pixel(square.topLeft() + QPoint(65, 5))), top);
    // What a repaint shows was read once: a missing picture that turns up later is not retried.
    WritePicture(*drive_, "photos\\gone.bmp", 400, 300, 0x0000C0);
    QCOMPARE(QColor(dialog_->grab().toImage().pixel(square.center())), middle);
  }

  void aJobStoppedDuringTheThirdPictureListsTwo_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("中止") << false;
    QTest::newRow("close box") << true;
  }

  // The job waits for its window to show each step: stopped while the window shows the third of
  // eight pictures, the job ends there, and the two pictures it wrote are listed.
  void aJobStoppedDuringTheThirdPictureListsTwo() {
    QFETCH(bool, closeBox);
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 8, 0, 400), true);
    QString lastStatus;
    bool stopped = false;
    // Every line the window shows, as it shows it.
    const WhenWindowShows watch(*dialog_, [&](ProgressWindow& window) {
      auto* line = Control<QLineEdit>(window, progress_ids::kStatusLine);
      connect(line, &QLineEdit::textChanged, &window, [&](const QString& status) {
        QVERIFY(!dialog_->isEnabled());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        lastStatus = status;
        if (stopped || !status.startsWith(QStringLiteral("（3/8）"))) return;
        stopped = true;
        if (closeBox) {
          QVERIFY(!window.close());
        } else {
          QTest::mouseClick(Control<QPushButton>(window, progress_ids::kStop), Qt::LeftButton);
        }
        QVERIFY(window.isVisible());  // the job closes it, not the button or the close box
      });
    });
    const auto boxes = AnsweringBoxes([&] { RunJob(); });

    QVERIFY(stopped);
    QCOMPARE(lastStatus, QStringLiteral("（3/8）  処理を中止しました。"));
    ZelPictureDocument written;
    QCOMPARE(written.Load(drive_->ProgramPath("photos\\RS_trip.zel")), AlbumResult::kDone);
    QCOMPARE(written.Count(), 2u);
    QCOMPARE(written.GetTitle(), std::string_view("Resize:Summer"));
    QVERIFY(drive_->Exists("photos\\OutGrp00001.jpg"));
    QVERIFY(!drive_->Exists("photos\\OutGrp00002.jpg"));
    QCOMPARE(boxes.size(), 1u);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(boxes[0].text.startsWith(
                 QStringLiteral("処理を中止しました。8枚中2枚の画像を書き込みました。")),
             qPrintable(boxes[0].text));
    QVERIFY(!dialog_->findChild<ProgressWindow*>());
    QVERIFY(dialog_->isEnabled());
  }

  // The job's boxes come up over the disabled main dialog and take their answer there.
  void theJobsBoxesCanBeAnswered() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 2, 0, 40), true);
    AnsweringBoxes([&] { RunJob(); });
    QVERIFY(drive_->Exists("photos\\OutGrp00001.jpg"));
    std::filesystem::remove(drive_->HostPath("photos\\RS_trip.zel"));

    const auto answer = [&](const QString& caption, QMessageBox::StandardButton button) {
      QString asked;
      WithModal(
          [&](QDialog& box) {
            asked = box.windowTitle();
            QVERIFY(box.isEnabled());
            QVERIFY(!dialog_->isEnabled());
            QTest::mouseClick(qobject_cast<QMessageBox*>(&box)->button(button), Qt::LeftButton);
          },
          [&] { RunJob(); });
      QCOMPARE(asked, caption);
      QVERIFY(dialog_->isEnabled());
    };
    answer(QStringLiteral("ExistSameFile Alert"), QMessageBox::No);
    QVERIFY(!drive_->Exists("photos\\RS_trip.zel"));  // No leaves everything as it was

    Field(main_ids::kStartNumber)
        .setText(QStringLiteral("99999"));  // the second picture would pass 99999
    answer(QStringLiteral("JobRefused Alert"), QMessageBox::Ok);
    QVERIFY(!drive_->Exists("photos\\OutGrp99999.jpg"));
  }

  // The job runs beside the window's event loop, not inside the click: the click returns at once,
  // a timer fires between the job's steps, and the progress window moves as it is asked to.
  void theWindowLivesWhileTheJobWorks() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 4, 0, 800), true);
    QStringList seen;  // each status line the timer found, once
    QPoint movedTo;
    bool stayedMoved = false;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] {
      auto* window = dialog_->findChild<ProgressWindow*>();
      if (!window) return;
      if (!seen.contains(window->Status())) seen << window->Status();
      if (movedTo.isNull()) {
        movedTo = window->pos() + QPoint(17, 9);
        window->move(movedTo);
      } else if (window->pos() == movedTo) {
        stayedMoved = true;
      }
    });
    timer.start(1);
    bool runningAfterClick = false;
    const auto boxes = AnsweringBoxes([&] {
      Click(main_ids::kExecute);
      runningAfterClick = dialog_->JobRunning();
      QVERIFY(QTest::qWaitFor([&] { return !dialog_->JobRunning(); }, 120000));
    });
    timer.stop();

    QVERIFY(runningAfterClick);
    QVERIFY(stayedMoved);
    // Steps of different pictures were on screen when the timer fired.
    QSet<QString> pictures;
    for (const QString& line : seen) pictures << line.section(QStringLiteral("）"), 0, 0);
    QVERIFY2(pictures.size() >= 2 && seen.size() >= 3, qPrintable(seen.join(QLatin1Char('|'))));
    QCOMPARE(boxes.size(), 1u);
    QVERIFY(boxes[0].text.startsWith(QStringLiteral("4枚中4枚の画像を書き込みました。")));
    QVERIFY(!dialog_->findChild<ProgressWindow*>());
  }

  // For the same settings the desktop program writes what the command line writes, byte for
  // byte, turned and mirrored pictures included.
  void theJobWritesWhatTheCommandLineWrites() {
    drive_->MakeDir("photos");
    ZelPictureDocument album;
    const int codes[] = {0, 1, 5, 6};
    for (int i = 0; i < 4; ++i) {
      const std::string name = "photos\\p" + std::to_string(i) + ".bmp";
      WritePicture(*drive_, name, 97 + 8 * i, 61, [i](int x, int y) {
        return static_cast<std::uint32_t>((x * 5 + i) & 0xFF) | ((y * 3 & 0xFF) << 8) |
               (((x ^ y) * 7 & 0xFF) << 16);
      });
      const std::uint32_t item = album.AddItem(drive_->ProgramPath(name));
      QVERIFY(item != ZelDocument::kNoItem);
      QVERIFY(album.SetTransformCode(item, codes[i]));
    }
    album.SetTitle("Summer");
    QCOMPARE(album.Save(drive_->ProgramPath("photos\\trip.zel")), AlbumResult::kDone);
    dialog_->OpenAlbumFile(drive_->ProgramPath("photos\\trip.zel"), true);
    AnsweringBoxes([&] { RunJob(); });

    QProcess cli;
    cli.start(QStringLiteral(ZEL_CLI_PATH),
              {QStringLiteral("--drive"), QStringLiteral("C=") + HostPath(""),
               QStringLiteral("resize"), QStringLiteral("C:\\photos\\trip.zel"),
               QStringLiteral("--out"), QStringLiteral("C:\\cli"), QStringLiteral("--smoothing"),
               QString::number(settings_.jpegSmoothing), QStringLiteral("--quality"),
               QString::number(settings_.jpegQuality), QStringLiteral("--quiet")});
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    for (int i = 0; i < 4; ++i) {
      const std::string name = "OutGrp0000" + std::to_string(i) + ".jpg";
      const QByteArray ours = FileBytes(drive_->HostPath("photos\\" + name));
      QVERIFY2(!ours.isEmpty(), name.c_str());
      QVERIFY2(ours == FileBytes(drive_->HostPath("cli\\" + name)), name.c_str());
    }
  }

  // A quit during a job waits for it: the job stops at its next step, saves the album of what it
  // wrote, and only then does the window close.
  void aQuitDuringAJobEndsTheProgramAfterIt() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 8, 0, 400), true);
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    bool asked = false;
    int statusesAfterQuit = 0;
    const WhenWindowShows watch(*dialog_, [&](ProgressWindow& window) {
      asked = true;
      dialog_->close();  // the window system's close box, or the session ending
      QCOMPARE(closed.count(), 0);
      QVERIFY(dialog_->JobRunning());
      auto* line = Control<QLineEdit>(window, progress_ids::kStatusLine);
      connect(line, &QLineEdit::textChanged, &window, [&] {
        ++statusesAfterQuit;
        QCOMPARE(closed.count(), 0);
        QVERIFY(dialog_->isVisible());
      });
    });
    const auto boxes = AnsweringBoxes([&] { RunJob(); });

    QVERIFY(asked);
    QVERIFY(statusesAfterQuit > 0);
    QCOMPARE(boxes.size(), 0u);        // nobody waits for a summary when the program ends
    QVERIFY(!state_.cancelRequested);  // a quit is not the stop button
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog_->isVisible());
    // The album lists what was written; with nothing written there is none.
    ZelPictureDocument written;
    if (drive_->Exists("photos\\RS_trip.zel")) {
      QCOMPARE(written.Load(drive_->ProgramPath("photos\\RS_trip.zel")), AlbumResult::kDone);
    }
    QVERIFY(written.Count() < 8);
    for (std::uint32_t i = 0; i < 8; ++i) {
      QCOMPARE(drive_->Exists("photos\\OutGrp0000" + std::to_string(i) + ".jpg"),
               i < written.Count());
    }
  }

  void aQuitDuringTheOverwriteQuestionWritesNothing() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 1, 0, 40), true);
    AnsweringBoxes([&] { RunJob(); });
    std::filesystem::remove(drive_->HostPath("photos\\RS_trip.zel"));
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    bool asked = false;
    WithModal(
        [&](QDialog& question) {
          asked = true;
          dialog_->RequestQuit();  // SIGTERM, or the session ending
          QVERIFY(!question.isVisible());
        },
        [&] { RunJob(); });
    QVERIFY(asked);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!drive_->Exists("photos\\RS_trip.zel"));
  }

  void tabMovesTheFocusAndEnterOrEscCloseNothing() {
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    Field(main_ids::kOutputDirectory)
        .setText(QStringLiteral("C:\\out"));  // an Execute would collect it
    Field(main_ids::kWidth).setFocus();
    QTest::keyClick(&Field(main_ids::kWidth), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != &Field(main_ids::kWidth));
    Get<QPushButton>(main_ids::kExecute).setFocus();
    QTest::keyClick(&Get<QPushButton>(main_ids::kExecute), Qt::Key_Return);
    QTest::keyClick(dialog_.get(), Qt::Key_Enter);
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    QVERIFY(dialog_->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(settings_.outputDirectory, std::string());

    Click(main_ids::kQuit);  // 終了
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog_->isVisible());
  }
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
