// Dialog 101, the program's window: the opened album (file name, title, its pictures and the
// thumbnail of the selected one) and every setting of the next job, which Execute runs.
//
// The values live in JobSettings and AppState: ShowSettings writes them into the controls and
// CollectSettings reads them back before a job and before the directory picker opens. Tab moves
// the focus; Enter and Esc neither press a button nor close the window. Closing it ends the
// program, except while a job runs: then the quit waits for the job's end.
#pragma once

#include <QDialog>
#include <QItemSelection>
#include <memory>
#include <set>
#include <string_view>

#include "album/zel_document.h"
#include "gui/browser_dialogs.h"
#include "job/batch_job.h"
#include "job/job_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace zel::app {

class JobThread;

class MainDialog : public QDialog {
  Q_OBJECT

 public:
  // The main dialog's album shows thumbnails this many pixels square.
  static constexpr std::int32_t kThumbnailEdge = 130;

  MainDialog(JobSettings& settings, AppState& state, ZelPictureDocument& album,
             QWidget* parent = nullptr);
  ~MainDialog() override;

  int ShowSettings();
  int CollectSettings();
  // Refills the picture list from the album, the cover's row selected.
  int FillItemList();
  // Opens the album `path` (what Open and a drop share). With `resetOutputDirectory` the output
  // folder becomes the album's folder; without, only when it is empty.
  void OpenAlbumFile(std::string_view path, bool resetOutputDirectory);
  // What a dropped file or the program's argument does: a .zel file (any letter case) opens with
  // the output folder kept when set; anything else is ignored.
  void OpenDroppedFile(std::string_view path);
  // What the program's argument does: the album it names in UTF-8 (a program path "C:\...", a
  // host path, or a path relative to the current folder) opens as a dropped file.
  void OpenArgument(std::string_view argument);

  // Where the thumbnail square lies, in pixels of the dialog.
  QRect ThumbnailRect() const;
  bool JobRunning() const { return jobRunning_; }
  // The program is asked to quit: at once when idle, after the job when one runs. A dialog open
  // over this window is closed first; a question of the job is answered No.
  void RequestQuit();

 signals:
  // The window was closed: the program ends.
  void Closed();

 public slots:
  void Execute();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void reject() override;  // Esc: nothing

 private:
  void OpenChosenAlbum();
  void ChooseOutputDirectory();
  void ShowJpegSettings();
  void FollowXWhenKeepingAspect();
  void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  // Reads the open album again, as after a drive letter was given a folder.
  void ReloadAlbum();
  // The job started by Execute has ended: the window takes input again and tells what was done.
  void EndJob(bool ran, const JobSummary& summary);

  JobSettings& settings_;
  AppState& state_;
  ZelPictureDocument& album_;
  bool jobRunning_ = false;
  std::unique_ptr<JobThread> job_;  // while a job runs
  // The open-album dialog's folder, preview setting and place, kept from one opening to the next.
  gui::OpenAlbumState openAlbum_;
  // The drive letters asked for once already (drive_question.h).
  std::set<char> askedDrives_;

  QLineEdit* albumFileName_;
  QLineEdit* albumTitle_;
  QTreeWidget* items_;
  QLineEdit* width_;
  QLineEdit* height_;
  QComboBox* sizeUnit_;
  QCheckBox* keepAspect_;
  QComboBox* outputFormat_;
  QLineEdit* outputDirectory_;
  QLineEdit* baseFileName_;
  QLineEdit* startNumber_;
  QLineEdit* outputAlbumFileName_;
  QLineEdit* outputAlbumTitle_;
};

}  // namespace zel::app
