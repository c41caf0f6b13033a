// Dialog 101 as a person meets it: start values, the Y-follows-X rule, opening and dropping
// albums, the output settings reaching a job, and a job stopped from its progress window.
#define QTEST_QPA_MOUSE_HANDLING
#include "app/main_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "album/title_reader.h"
#include "album/zel_document.h"
#include "app/app_look.h"
#include "app/dialog_builder.h"
#include "app/progress_window.h"
#include "imageout/bmp_writer.h"
#include "platform/host.h"
#include "tests/browser/dialog_script.h"
#include "tests/testkit/temp_drive.h"

using namespace zel;
using namespace zel::app;
using zel::browser::test::WithModal;

namespace {

// A picture of one colour (blue, green, red), as a BMP file.
void WritePicture(const testkit::TempDrive& drive, std::string_view name, int width, int height,
                  std::uint32_t bgr) {
  DibImage picture = MakeDib(width, height, 24, 0);
  for (std::uint32_t y = 0; y < picture.AbsHeight(); ++y) {
    std::uint8_t* line = picture.LineFromTop(y);
    for (int x = 0; x < width; ++x) {
      line[3 * x] = bgr & 0xFF;
      line[3 * x + 1] = (bgr >> 8) & 0xFF;
      line[3 * x + 2] = (bgr >> 16) & 0xFF;
    }
  }
  QCOMPARE(WriteBmpFile(drive.ProgramPath(name), nullptr, 0, picture), WriteResult::kWritten);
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
  auto* list = Control<QTreeWidget>(dialog, 1051);
  const auto rows = list->findItems(name, Qt::MatchExactly);
  QVERIFY2(rows.size() == 1, qPrintable(name));
  list->setCurrentItem(rows.front());
}

void ClickIn(QDialog& dialog, int id) {
  QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
}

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
    QCOMPARE(Field(1011).text(), QStringLiteral("50"));
    QCOMPARE(Field(1013).text(), QStringLiteral("50"));
    QVERIFY(!Field(1013).isEnabled());  // percent and the aspect kept: Y follows X
    QCOMPARE(Get<QComboBox>(1015).currentText(), QStringLiteral("％"));
    QVERIFY(Get<QCheckBox>(1042).isChecked());
    QCOMPARE(Get<QComboBox>(1016).currentText(), QStringLiteral("JPEG"));
    QCOMPARE(Field(1027).text(), QString());
    QCOMPARE(Field(1030).text(), QStringLiteral("OutGrp"));
    QCOMPARE(Field(1031).text(), QStringLiteral("0"));
    QCOMPARE(Field(1034).text(), QStringLiteral("Resize.zel"));
    QCOMPARE(Field(1044).text(), QString());
    QCOMPARE(Field(1004).text(), QString());
    QCOMPARE(Field(1045).text(), QString());
    QCOMPARE(Get<QTreeWidget>(1032).topLevelItemCount(), 0);
    QVERIFY(!Get<QPushButton>(1006).isEnabled());

    bool shown = false;
    WithModal(
        [&](QDialog& resizeMethod) {
          QCOMPARE(Control<QComboBox>(resizeMethod, 1035)->currentText(),
                   QStringLiteral("キュービックコンボリューション法"));
          QTest::keyClick(&resizeMethod, Qt::Key_Escape);
          shown = true;
        },
        [&] { Click(1014); });
    QVERIFY(shown);
    shown = false;
    WithModal(
        [&](QDialog& jpeg) {
          QCOMPARE(Control<QLineEdit>(jpeg, 1036)->text(), QStringLiteral("80"));
          QCOMPARE(Control<QLineEdit>(jpeg, 1037)->text(), QStringLiteral("80"));
          QCOMPARE(Control<QSlider>(jpeg, 1038)->value(), 80);
          QCOMPARE(Control<QSlider>(jpeg, 1039)->value(), 80);
          QTest::keyClick(&jpeg, Qt::Key_Escape);
          shown = true;
        },
        [&] { Click(1017); });
    QVERIFY(shown);
  }

  void yFollowsXWhilePercentAndAspectAreChosen() {
    QLineEdit& x = Field(1011);
    QLineEdit& y = Field(1013);
    QCheckBox& aspect = Get<QCheckBox>(1042);
    QComboBox& unit = Get<QComboBox>(1015);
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
    QCOMPARE(Field(1004).text(), QString());
    QCOMPARE(album_->Count(), 0u);

    DropFiles(*dialog_, {HostPath("photos\\TRIP2.ZEL"), HostPath("photos\\a.jpg"),
                         HostPath("photos\\trip.zel")});
    QCOMPARE(Field(1004).text(), QStringLiteral("TRIP2.ZEL"));
    QCOMPARE(Field(1045).text(), QStringLiteral("Summer"));
    QCOMPARE(album_->Count(), 2u);
    QCOMPARE(Field(1034).text(), QStringLiteral("RS_TRIP2.ZEL"));
    QCOMPARE(Field(1044).text(), QStringLiteral("Resize:Summer"));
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

  void theArgumentOpensTheAlbumItNames() {
    QFETCH(QString, argument);
    QFETCH(QString, name);
    MakeAlbum(*drive_, 1);
    const std::string photos = "\x8e\xca\x90\x5e";  // 写真
    drive_->WriteFile(photos + "\\trip.zel", *drive_->ReadFile("photos\\trip.zel"));
    drive_->WriteFile(photos + "\\p0.bmp", *drive_->ReadFile("photos\\p0.bmp"));
    testkit::CurrentFolder current(*drive_, "");
    argument.replace(QStringLiteral("{root}"), QString::fromStdString(drive_->Root()));
    dialog_->OpenArgument(argument.toStdString());
    QCOMPARE(Field(1004).text(), name);
    QCOMPARE(album_->Count(), name == QStringLiteral("trip.zel") ? 1u : 0u);
  }

  void openResetsTheOutputFolderAndADropKeepsIt() {
    MakeAlbum(*drive_, 1);
    drive_->MakeDir("other");
    Field(1027).setText(QStringLiteral("C:\\other\\"));
    dialog_->CollectSettings();
    // 閉じる opens nothing; the next opening starts in the folder the last one left.
    const auto chooseTrip = [&](int button) {
      WithModal(
          [&](QDialog& open) {
            FocusAlbum(open, QStringLiteral("trip.zel"));
            ClickIn(open, button);
          },
          [&] { Click(1007); });
    };
    QVERIFY(platform::SetCurrentDirectory("C:\\photos"));
    chooseTrip(2);
    QCOMPARE(Field(1004).text(), QString());
    QCOMPARE(Field(1027).text(), QStringLiteral("C:\\other\\"));
    QVERIFY(platform::SetCurrentDirectory("C:\\other"));
    chooseTrip(1078);
    QCOMPARE(Field(1004).text(), QStringLiteral("trip.zel"));
    QCOMPARE(Field(1045).text(), QStringLiteral("Summer"));
    QCOMPARE(Get<QTreeWidget>(1032).topLevelItemCount(), 1);
    QCOMPARE(Field(1027).text(), QStringLiteral("C:\\photos\\"));
    QCOMPARE(Field(1034).text(), QStringLiteral("RS_trip.zel"));

    Field(1027).setText(QStringLiteral("C:\\other\\"));
    dialog_->CollectSettings();
    DropFiles(*dialog_, {HostPath("photos\\trip.zel")});
    QCOMPARE(Field(1027).text(), QStringLiteral("C:\\other\\"));
    QCOMPARE(Field(1004).text(), QStringLiteral("trip.zel"));

    // An empty output folder takes the dropped album's.
    Field(1027).clear();
    dialog_->CollectSettings();
    settings_.outputDirectory.clear();
    DropFiles(*dialog_, {HostPath("photos\\trip.zel")});
    QCOMPARE(Field(1027).text(), QStringLiteral("C:\\photos\\"));
  }

  void aGfiIndexGivesAZelAlbumName() {
    MakeAlbum(*drive_, 1);
    drive_->WriteFile("photos\\index.gfi",
                      "--- GFI File Ver1.0 ---\r\n<MAIN>\r\nTitle=Trip\r\nNum=1\r\nGet=1\r\n"
                      "<F=1>\r\nFileN=p0.bmp\r\n");
    dialog_->OpenAlbumFile(drive_->ProgramPath("photos\\index.gfi"), true);
    QCOMPARE(album_->Count(), 1u);
    QCOMPARE(Field(1034).text(), QStringLiteral("RS_index.zel"));
    QCOMPARE(Field(1044).text(), QStringLiteral("Resize:Trip"));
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
    Field(1027).setText(typed);
    QString startedAt;
    WithModal(
        [&](QDialog& picker) {
          startedAt = Control<QLineEdit>(picker, 1047)->text();
          ClickIn(picker, 1052);  // Updir
          ClickIn(picker, button);
        },
        [&] { Click(1028); });
    QCOMPARE(startedAt, QStringLiteral("C:\\work\\out\\"));
    QCOMPARE(Field(1027).text(), shown);
    QCOMPARE(QString::fromStdString(settings_.outputDirectory), stored);
  }

  // A pending quit ends a long folder listing of the open-album dialog, and closes the dialog.
  void aQuitEndsTheOpenAlbumDialog() {
    for (int i = 0; i < 300; ++i) drive_->WriteFile("many\\" + std::to_string(i) + ".zel", "");
    QVERIFY(platform::SetCurrentDirectory("C:\\many"));
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    state_.quitRequested = true;
    int rows = -1;
    WithModal(
        [&](QDialog& open) {
          rows = Control<QTreeWidget>(open, 1051)->topLevelItemCount();
          dialog_->RequestQuit();
          QVERIFY(!open.isVisible());
        },
        [&] { Click(1007); });
    QVERIFY(rows >= 0 && rows <= 101);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(album_->Count(), 0u);
  }

  void anEmptyOutputFolderBecomesTheDriveRoot() {
    Field(1027).clear();
    Click(1000);  // no album: the job does nothing, the values are collected all the same
    QCOMPARE(settings_.outputDirectory, std::string("\\"));
    QCOMPARE(Field(1027).text(), QStringLiteral("\\"));
    QVERIFY(dialog_->isEnabled());
  }

  void aLongJapaneseTitleReachesTheNewAlbum() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 1, 0, 40), true);
    QLineEdit& title = Field(1044);
    title.clear();
    const QString forty = QString::fromUtf8("夏の旅行写真").repeated(7).left(40);
    QCOMPARE(forty.size(), 40);
    Commit(title, forty);
    QCOMPARE(title.text(), forty);
    Click(1000);

    std::string stored;
    QVERIFY(ReadZelTitle(drive_->ProgramPath("photos\\RS_trip.zel"), nullptr, &stored, 1000) ==
            AlbumResult::kDone);
    QCOMPARE(QString::fromStdString(*platform::Cp932ToUtf8(stored)), forty);
    QCOMPARE(stored.size(), 80u);
  }

  void jpegDetailsOpenNothingWhileBmpIsChosen() {
    QComboBox& format = Get<QComboBox>(1016);
    format.setCurrentIndex(1);
    // Should a dialog appear after all, it is closed so that the test ends.
    QWidget* opened = nullptr;
    QTimer::singleShot(0, [&] {
      opened = QApplication::activeModalWidget();
      if (opened) opened->close();
    });
    Click(1017);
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
    QTreeWidget& list = Get<QTreeWidget>(1032);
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

  void aJobStoppedDuringTheThirdPictureListsTwo() {
    QFETCH(bool, closeBox);
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 5, 0, 400), true);
    QString lastStatus;
    bool stopped = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
      auto* window = dialog_->findChild<ProgressWindow*>();
      if (!window) return;
      QVERIFY(!dialog_->isEnabled());
      QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      lastStatus = window->Status();
      if (!stopped && lastStatus.startsWith(QStringLiteral("（3/5）"))) {
        stopped = true;
        if (closeBox) {
          QVERIFY(!window->close());
        } else {
          QTest::mouseClick(Control<QPushButton>(*window, 2), Qt::LeftButton);
        }
        QVERIFY(window->isVisible());  // the job closes it, not the button or the close box
      }
    });
    watch.start(0);
    Click(1000);
    watch.stop();

    QVERIFY(stopped);
    QCOMPARE(lastStatus, QStringLiteral("（3/5）  処理が終了しました。"));
    QVERIFY(!dialog_->findChild<ProgressWindow*>());
    QVERIFY(dialog_->isEnabled());
    ZelPictureDocument written;
    QCOMPARE(written.Load(drive_->ProgramPath("photos\\RS_trip.zel")), AlbumResult::kDone);
    QCOMPARE(written.Count(), 2u);
    QCOMPARE(written.GetTitle(), std::string_view("Resize:Summer"));
    QVERIFY(drive_->Exists("photos\\OutGrp00001.jpg"));
    QVERIFY(!drive_->Exists("photos\\OutGrp00002.jpg"));
  }

  // The job's boxes come up over the disabled main dialog and take their answer there.
  void theJobsBoxesCanBeAnswered() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 2, 0, 40), true);
    Click(1000);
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
          [&] { Click(1000); });
      QCOMPARE(asked, caption);
      QVERIFY(dialog_->isEnabled());
    };
    answer(QStringLiteral("ExistSameFile Alert"), QMessageBox::No);
    QVERIFY(!drive_->Exists("photos\\RS_trip.zel"));  // No leaves everything as it was

    Field(1031).setText(QStringLiteral("99999"));  // the second picture would pass 99999
    answer(QStringLiteral("JobRefused Alert"), QMessageBox::Ok);
    QVERIFY(!drive_->Exists("photos\\OutGrp99999.jpg"));
  }

  void aQuitDuringAJobEndsTheProgramAfterIt() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 3, 0, 400), true);
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
      if (asked || !dialog_->findChild<ProgressWindow*>()) return;
      asked = true;
      dialog_->close();  // the window system's close box, or the session ending
      QCOMPARE(closed.count(), 0);
      QVERIFY(dialog_->JobRunning());
    });
    watch.start(0);
    Click(1000);
    watch.stop();

    QVERIFY(asked);
    QVERIFY(!state_.cancelRequested);  // a quit is not the stop button
    QCOMPARE(closed.count(), 1);
    QVERIFY(!drive_->Exists("photos\\OutGrp00002.jpg"));
  }

  void aQuitDuringTheOverwriteQuestionWritesNothing() {
    dialog_->OpenAlbumFile(MakeAlbum(*drive_, 1, 0, 40), true);
    Click(1000);
    std::filesystem::remove(drive_->HostPath("photos\\RS_trip.zel"));
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    bool asked = false;
    WithModal(
        [&](QDialog& question) {
          asked = true;
          dialog_->RequestQuit();  // SIGTERM, or the session ending
          QVERIFY(!question.isVisible());
        },
        [&] { Click(1000); });
    QVERIFY(asked);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!drive_->Exists("photos\\RS_trip.zel"));
  }

  void tabMovesTheFocusAndEnterOrEscCloseNothing() {
    QSignalSpy closed(dialog_.get(), &MainDialog::Closed);
    Field(1027).setText(QStringLiteral("C:\\out"));  // an Execute would collect it
    Field(1011).setFocus();
    QTest::keyClick(&Field(1011), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != &Field(1011));
    Get<QPushButton>(1000).setFocus();
    QTest::keyClick(&Get<QPushButton>(1000), Qt::Key_Return);
    QTest::keyClick(dialog_.get(), Qt::Key_Enter);
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    QVERIFY(dialog_->isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(settings_.outputDirectory, std::string());

    Click(2);  // 終了
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog_->isVisible());
  }
};

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"
