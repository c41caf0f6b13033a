#include "app/screenshot_scenes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/drive_question.h"
#include "app/drive_table_dialog.h"
#include "app/gui_job_ui.h"
#include "app/job_report.h"
#include "app/jpeg_settings_dialog.h"
#include "app/main_dialog.h"
#include "app/resize_method_dialog.h"
#include "app/settings_refusal.h"
#include "gui/browser_dialogs.h"
#include "gui/dialog_builder.h"
#include "gui/message_box.h"
#include "gui/templates/dialog_templates.h"
#include "job/batch_job.h"
#include "job/job_progress.h"
#include "job/job_texts.h"
#include "platform/drive_settings.h"
#include "platform/host.h"

namespace zel::app {
namespace {

// A dialog of type Dialog, shown.
template <class Dialog>
QWidget* ShowDialog(SceneContext& context) {
  auto dialog = std::make_shared<Dialog>(context.settings, nullptr);
  context.keep.push_back(dialog);
  dialog->show();
  return dialog.get();
}

// The main dialog with the sample album open, as a drop or the command line opens it: the cover
// row selected and its thumbnail shown.
QWidget* MainDialogScene(SceneContext& context) {
  auto album = std::make_shared<ZelPictureDocument>();
  album->SetThumbnailEdge(MainDialog::kThumbnailEdge);
  auto dialog = std::make_shared<MainDialog>(context.settings, context.state, *album);
  context.keep.push_back(album);
  context.keep.push_back(dialog);
  dialog->show();
  // The sample's folder as a drive of its own, so that the picture shows short paths that do not
  // depend on where the sources are.
  const std::string folder = QFileInfo(context.sampleAlbum).absolutePath().toStdString();
  if (!platform::MapDrive('S', folder)) return dialog.get();
  if (auto path = platform::ProgramPathOf(context.sampleAlbum.toStdString())) {
    dialog->OpenDroppedFile(*path);
  }
  return dialog.get();
}

// The progress window as a job shows it while it resizes the second of four pictures.
QWidget* ProgressScene(SceneContext& context) {
  auto owner = std::make_shared<QWidget>();
  auto ui = std::make_shared<GuiJobUi>(owner.get(), context.state);
  context.keep.push_back(owner);
  context.keep.push_back(ui);
  ui->OpenProgress(job_text::kProgressStarting);
  JobProgress progress(*ui, context.state.cancelRequested);
  progress.SetStepPrefix(2, 4);
  progress.ShowStep(job_text::kStepResize);
  JobProgress::GuiProgress(0, 480, progress.UserData());
  JobProgress::GuiProgress(300, 480, progress.UserData());
  return ui->Window();
}

// The box at the end of a job on the sample album in which one picture was missing and one was
// of a kind no reader takes.
QWidget* JobReportScene(SceneContext& context) {
  context.settings.outputDirectory = "S:\\small\\";
  JobSummary summary;
  summary.pictures = 4;
  summary.saved = 2;
  summary.albumWritten = true;
  summary.albumPath = "S:\\small\\RS_sample.zel";
  summary.failures = {
      {1, "S:\\tower.bmp", PictureFailure::kNotRead, LoadResult::kNoSize, {}},
      {3, "S:\\sunset.png", PictureFailure::kNotRead, LoadResult::kNotThisFormat, {}}};
  std::shared_ptr<QMessageBox> box =
      gui::MakeNoticeBox(nullptr, JobReport(summary, context.settings));
  context.keep.push_back(box);
  box->show();
  return box.get();
}

// The refusal of a job whose output folder lies on a drive letter that stands for no folder.
QWidget* RefusalScene(SceneContext& context) {
  context.settings.outputDirectory = "Q:\\web\\";
  const std::optional<gui::Notice> refusal = SettingsRefusal(context.settings);
  if (!refusal) return nullptr;
  std::shared_ptr<QMessageBox> box = gui::MakeNoticeBox(nullptr, *refusal);
  context.keep.push_back(box);
  box->show();
  return box.get();
}

// The job's question before it overwrites pictures of an earlier run: the standard buttons in
// Japanese.
QWidget* OverwriteQuestionScene(SceneContext& context) {
  std::shared_ptr<QMessageBox> box =
      gui::MakeMessageBox(nullptr, job_text::kCaptionExistSameFile, job_text::kAskOverwriteOutput,
                          QMessageBox::Yes | QMessageBox::No);
  context.keep.push_back(box);
  box->show();
  return box.get();
}

// The question for a drive letter that an opened album's missing pictures lie on.
QWidget* DriveQuestionScene(SceneContext& context) {
  std::shared_ptr<QMessageBox> box = MakeDriveQuestion(nullptr, 'C', 12);
  context.keep.push_back(box);
  box->show();
  return box.get();
}

// The drive table with C: remembered and D: mapped for this run only, from settings of its own.
QWidget* DriveTableScene(SceneContext& context) {
  auto settings = std::make_shared<QTemporaryDir>();
  context.keep.push_back(settings);
  qputenv("XDG_CONFIG_HOME", settings->path().toUtf8());
  if (!platform::MapDrive('C', "/home/me") || !platform::MapDrive('D', "/media/me/USB")) {
    return nullptr;
  }
  static_cast<void>(platform::RememberDrive('C', "/home/me"));
  auto dialog = std::make_shared<DriveTableDialog>();
  context.keep.push_back(dialog);
  dialog->Refresh('C');
  dialog->show();
  return dialog.get();
}

std::string SampleAlbum(const SceneContext& context) {
  return platform::ProgramPathOf(context.sampleAlbum.toStdString()).value_or("");
}

// The open-album dialog with the state it keeps, which outlives it.
struct OpenAlbumScene {
  gui::OpenAlbumState state;
  std::unique_ptr<QDialog> dialog;
};

// The open-album dialog in the sample album's folder, with the album's cover showing.
QWidget* ShowOpenAlbum(SceneContext& context) {
  auto scene = std::make_shared<OpenAlbumScene>();
  context.keep.push_back(scene);
  scene->state.path = SampleAlbum(context);
  scene->dialog = gui::MakeOpenAlbumDialog(nullptr, scene->state);
  scene->dialog->show();
  if (auto* list = gui::Control<QTreeWidget>(*scene->dialog, gui::browser_dialog::kFileList)) {
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
  }
  return scene->dialog.get();
}

// The open-album dialog in a folder of three albums made from the sample, each with another
// cover, after Down was pressed twice in the list: the third album selected and its cover shown.
QWidget* ShowOpenAlbumAfterArrowKeys(SceneContext& context) {
  auto folder = std::make_shared<QTemporaryDir>();
  context.keep.push_back(folder);
  if (!folder->isValid() || !platform::MapDrive('T', folder->path().toStdString())) return nullptr;
  const char* const names[] = {"autumn.zel", "harbour.zel", "tower.zel"};
  const char* const titles[] = {"秋の庭", "港の朝", "塔と夕日"};
  for (int i = 0; i < 3; ++i) {
    ZelPictureDocument album;
    if (album.Load(SampleAlbum(context)) != AlbumResult::kDone) return nullptr;
    album.SetTitle(*platform::Utf8ToCp932(titles[i]));
    album.SetCoverIndex(static_cast<std::int32_t>(std::min<std::uint32_t>(i, album.Count() - 1)));
    if (album.Save(std::string("T:\\") + names[i]) != AlbumResult::kDone) return nullptr;
  }
  auto scene = std::make_shared<OpenAlbumScene>();
  context.keep.push_back(scene);
  scene->state.path = "T:\\autumn.zel";
  scene->dialog = gui::MakeOpenAlbumDialog(nullptr, scene->state);
  scene->dialog->show();
  auto* list = gui::Control<QTreeWidget>(*scene->dialog, gui::browser_dialog::kFileList);
  if (!list || list->topLevelItemCount() == 0) return nullptr;
  list->setFocus();
  list->setCurrentItem(list->topLevelItem(0));
  for (int press = 0; press < 2; ++press) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &down);
  }
  return scene->dialog.get();
}

// The directory picker in the sample album's folder.
QWidget* ShowDirectoryPicker(SceneContext& context) {
  std::shared_ptr<QDialog> dialog = gui::MakeDirectoryPicker(nullptr, SampleAlbum(context));
  context.keep.push_back(dialog);
  dialog->show();
  return dialog.get();
}

constexpr Scene kScenes[] = {
    {gui::kMainDialogId, MainDialogScene},
    {gui::kResizeMethodDialogId, ShowDialog<ResizeMethodDialog>},
    {gui::kJpegSettingsDialogId, ShowDialog<JpegSettingsDialog>},
    {gui::kProgressDialogId, ProgressScene},
    {gui::kOpenAlbumDialogId, ShowOpenAlbum},
    {0, ShowOpenAlbumAfterArrowKeys, "open-album-arrow-keys"},
    {gui::kDirectoryPickerDialogId, ShowDirectoryPicker},
    {0, JobReportScene, "job-report"},
    {0, RefusalScene, "refusal"},
    {0, OverwriteQuestionScene, "overwrite-question"},
    {0, DriveQuestionScene, "drive-question"},
    {0, DriveTableScene, "drive-table"},
};

}  // namespace

std::span<const Scene> AllScenes() { return kScenes; }

}  // namespace zel::app
