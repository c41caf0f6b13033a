#include "app/main_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <charconv>
#include <string>

#include "album/album_path.h"
#include "app/drive_question.h"
#include "app/drive_table_dialog.h"
#include "app/job_report.h"
#include "app/job_thread.h"
#include "app/jpeg_settings_dialog.h"
#include "app/painter_canvas.h"
#include "app/reasons.h"
#include "app/resize_method_dialog.h"
#include "app/settings_refusal.h"
#include "gui/browser_dialogs.h"
#include "gui/dialog_builder.h"
#include "gui/dropped_file.h"
#include "gui/look.h"
#include "gui/message_box.h"
#include "gui/program_text.h"
#include "gui/templates/dialog_templates.h"
#include "job/batch_job.h"
#include "job/output_path.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/path_routines.h"
#include "platform/program_path.h"

namespace zel::app {
namespace {

using namespace gui::main_dialog;

// The thumbnail square's corner, in dialog units.
constexpr int kThumbnailX = 1;
constexpr int kThumbnailY = 20;

// The number in a digits-only field; 0 for an empty field and for one past the 32-bit range.
std::uint32_t NumberIn(const QLineEdit& field) {
  const std::string text = field.text().toStdString();
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void ShowNumber(QLineEdit& field, std::uint32_t value) { field.setText(QString::number(value)); }

// Program text in a field, shown from its beginning: a long path shows its drive and first folders.
void ShowText(QLineEdit& field, std::string_view cp932) {
  field.setText(gui::FromProgramText(cp932));
  field.setCursorPosition(0);
}

// Program text typed into a field, cut to a path buffer.
std::string PathFieldText(const QLineEdit& field) {
  std::string text = gui::ToProgramText(field.text());
  platform::CutTo(text, platform::kMaxPath - 1);
  return text;
}

// "001": the number of a row, at least three digits.
QString RowNumber(std::uint32_t index) {
  return QStringLiteral("%1").arg(index + 1, 3, 10, QLatin1Char('0'));
}

// Keeps the first message of an album load, to be told within the box that says why the album
// does not open.
class FirstAlbumMessage : public AlbumNotifier {
 public:
  void ShowError(std::string_view, std::string_view text) override {
    if (text_.empty()) text_ = text;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The box that says why the album `name` (as the user gave it) does not open.
gui::Notice AlbumNotOpened(const QString& name, const QString& why, bool albumKept) {
  QString text = QString::fromUtf8("「%1」を開けません。\n%2").arg(name, why);
  if (albumKept) text += QString::fromUtf8("\n開いていたアルバムはそのままです。");
  return {QMessageBox::Warning, QString::fromUtf8("アルバムを開けません"), text, {}};
}

// Why a file name from outside (the program's argument, a dropped file's name) cannot be program
// text.
QString WithoutProgramForm(const platform::CharacterWithoutForm& missing) {
  if (!missing.isUtf8) return QString::fromUtf8("名前に文字として読めないバイトがあります。");
  return QString::fromUtf8(
             "名前の「%1」は、アルバムの文字コード（CP932）にない文字です。"
             "この文字を含まない名前に変えてから開いてください。")
      .arg(QString::fromUtf8(missing.character.data(),
                             static_cast<qsizetype>(missing.character.size())));
}

}  // namespace

MainDialog::MainDialog(JobSettings& settings, AppState& state, ZelPictureDocument& album,
                       QWidget* parent)
    : QDialog(parent), settings_(settings), state_(state), album_(album) {
  gui::BuildDialog(*this, gui::kMainDialogTemplate);
  setWindowIcon(gui::ProgramIcon());
  albumFileName_ = gui::Control<QLineEdit>(*this, kAlbumFileName);
  albumTitle_ = gui::Control<QLineEdit>(*this, kAlbumTitle);
  items_ = gui::Control<QTreeWidget>(*this, kItems);
  width_ = gui::Control<QLineEdit>(*this, kWidth);
  height_ = gui::Control<QLineEdit>(*this, kHeight);
  sizeUnit_ = gui::Control<QComboBox>(*this, kSizeUnit);
  keepAspect_ = gui::Control<QCheckBox>(*this, kKeepAspect);
  outputFormat_ = gui::Control<QComboBox>(*this, kOutputFormat);
  outputDirectory_ = gui::Control<QLineEdit>(*this, kOutputDirectory);
  baseFileName_ = gui::Control<QLineEdit>(*this, kBaseFileName);
  startNumber_ = gui::Control<QLineEdit>(*this, kStartNumber);
  outputAlbumFileName_ = gui::Control<QLineEdit>(*this, kOutputAlbumFileName);
  outputAlbumTitle_ = gui::Control<QLineEdit>(*this, kOutputAlbumTitle);

  for (QLineEdit* field :
       {albumFileName_, outputDirectory_, baseFileName_, outputAlbumFileName_, outputAlbumTitle_}) {
    field->setValidator(new gui::Cp932Validator(field));
  }

  items_->setColumnCount(3);
  items_->setHeaderLabels(
      {QStringLiteral("Zel contents"), QStringLiteral("No."), QString::fromUtf8("選択")});
  items_->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  items_->setColumnWidth(0, 270);
  items_->setColumnWidth(1, 30);
  items_->setColumnWidth(2, 40);
  // A path too long for the column keeps its drive and its file name, the parts told apart.
  items_->setTextElideMode(Qt::ElideMiddle);
  outputFormat_->addItems({QStringLiteral("JPEG"), QStringLiteral("BMP")});
  // BMP has no settings of its own: 詳細 is for JPEG only.
  connect(outputFormat_, &QComboBox::currentIndexChanged, this, [this](int format) {
    gui::Control<QPushButton>(*this, kJpegSettingsButton)
        ->setEnabled(format == static_cast<int>(OutputFormat::kJpeg));
  });
  sizeUnit_->addItems({QString::fromUtf8("％"), QString::fromUtf8("ドット")});

  // Only what the user does runs the follow rule; ShowSettings writes Y as stored.
  connect(sizeUnit_, &QComboBox::activated, this, &MainDialog::FollowXWhenKeepingAspect);
  connect(keepAspect_, &QCheckBox::clicked, this, &MainDialog::FollowXWhenKeepingAspect);
  connect(width_, &QLineEdit::textEdited, this, [this] {
    if (!height_->isEnabled()) ShowNumber(*height_, NumberIn(*width_));
  });
  connect(items_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &MainDialog::SelectionChanged);
  connect(gui::Control<QPushButton>(*this, kExecute), &QPushButton::clicked, this,
          &MainDialog::Execute);
  connect(gui::Control<QPushButton>(*this, kOpen), &QPushButton::clicked, this,
          &MainDialog::OpenChosenAlbum);
  connect(gui::Control<QPushButton>(*this, kChooseOutputDirectory), &QPushButton::clicked, this,
          &MainDialog::ChooseOutputDirectory);
  connect(gui::Control<QPushButton>(*this, kResizeMethodButton), &QPushButton::clicked, this,
          [this] { ShowResizeMethodDialog(settings_, this); });
  connect(gui::Control<QPushButton>(*this, kJpegSettingsButton), &QPushButton::clicked, this,
          &MainDialog::ShowJpegSettings);
  connect(gui::Control<QPushButton>(*this, kQuit), &QPushButton::clicked, this, &QWidget::close);
  // The drive table has no room in the dialog's layout: the window's context menu shows it.
  auto* drives = new QAction(QString::fromUtf8("ドライブの割り当て..."), this);
  connect(drives, &QAction::triggered, this, [this] {
    if (ShowDriveTable(this)) ReloadAlbum();
  });
  addAction(drives);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  ShowSettings();
}

MainDialog::~MainDialog() = default;

int MainDialog::ShowSettings() {
  ShowText(*albumFileName_, std::string_view(state_.albumPath)
                                .substr(std::min(state_.albumFileName, state_.albumPath.size())));
  outputFormat_->setCurrentIndex(static_cast<int>(settings_.outputFormat));
  ShowNumber(*width_, settings_.targetWidth);
  ShowNumber(*height_, settings_.targetHeight);
  sizeUnit_->setCurrentIndex(settings_.sizeUnit);
  keepAspect_->setChecked(settings_.keepAspect != 0);
  height_->setEnabled(!(settings_.sizeUnit == kSizeUnitPercent && settings_.keepAspect == 1));
  ShowText(*outputDirectory_, settings_.outputDirectory);
  ShowText(*baseFileName_, settings_.baseFileName);
  ShowNumber(*startNumber_, settings_.startNumber);
  ShowText(*outputAlbumFileName_, settings_.outputAlbumFileName);
  ShowText(*outputAlbumTitle_, settings_.outputAlbumTitle);
  return 1;
}

int MainDialog::CollectSettings() {
  settings_.outputFormat =
      outputFormat_->currentIndex() == 1 ? OutputFormat::kBmp : OutputFormat::kJpeg;
  settings_.targetWidth = NumberIn(*width_);
  settings_.targetHeight = NumberIn(*height_);
  settings_.sizeUnit = sizeUnit_->currentIndex();
  settings_.keepAspect = keepAspect_->isChecked() ? 1 : 0;
  std::string directory = gui::ToProgramText(outputDirectory_->text());
  // An empty or blank field stays so, to be refused: a separator would make it a folder of the
  // current drive.
  if (directory.find_first_not_of(' ') != std::string::npos) {
    platform::EnsureTrailingSeparator(directory);
  }
  platform::CutTo(directory, platform::kMaxPath - 1);
  settings_.outputDirectory = std::move(directory);
  settings_.baseFileName = PathFieldText(*baseFileName_);
  settings_.startNumber = NumberIn(*startNumber_);
  settings_.outputAlbumFileName = PathFieldText(*outputAlbumFileName_);
  settings_.outputAlbumTitle = gui::ToProgramText(outputAlbumTitle_->text());
  return 1;
}

int MainDialog::FillItemList() {
  items_->clear();
  const std::int32_t cover = album_.GetCoverIndex();
  for (std::uint32_t i = 0; i < album_.Count(); ++i) {
    auto* row = new QTreeWidgetItem(items_);
    row->setText(0, gui::FromProgramText(album_.GetItemPath(i).value_or("")));
    row->setText(1, RowNumber(i));
    row->setTextAlignment(2, Qt::AlignCenter);
    if (static_cast<std::int64_t>(i) == cover) {
      items_->setCurrentItem(row);
      row->setSelected(true);
    }
  }
  state_.selectedItem = static_cast<std::uint32_t>(cover);
  update(ThumbnailRect());
  return 1;
}

void MainDialog::OpenAlbumFile(std::string_view path, bool resetOutputDirectory) {
  // Read aside first: an album that cannot be read whole is refused with its reason, and the one
  // that was open stays.
  {
    FirstAlbumMessage message;
    ZelPictureDocument trial;
    trial.SetNotifier(&message);
    if (const AlbumResult result = trial.Load(path); result != AlbumResult::kDone) {
      QString why = DescribeAlbumLoadFailure(result);
      if (!message.Text().empty()) why += QLatin1Char('\n') + gui::FromProgramText(message.Text());
      gui::ShowNotice(this,
                      AlbumNotOpened(gui::FromProgramText(path), why, !state_.albumPath.empty()));
      return;
    }
  }
  // Should the file change between the two reads, whatever this read is shown, as the dialog
  // always has; a failure has been told through the album's notifier.
  static_cast<void>(album_.Load(path));
  std::size_t namePosition = 0;
  // A path that no longer resolves whole keeps the part that did, as the dialog always has.
  static_cast<void>(platform::ResolveLongPath(path, state_.albumPath, &namePosition));
  state_.albumFileName = namePosition;
  AlbumOutputDefaults defaults = OutputDefaultsFor(album_, state_.albumPath);
  if (resetOutputDirectory || settings_.outputDirectory.empty()) {
    settings_.outputDirectory = std::move(defaults.directory);
  }
  settings_.outputAlbumFileName = std::move(defaults.albumFileName);
  settings_.outputAlbumTitle = std::move(defaults.albumTitle);
  ShowText(*albumTitle_, album_.GetTitle());
  FillItemList();
  ShowSettings();
  if (AskForUnmappedDrives(this, album_, askedDrives_)) ReloadAlbum();
}

void MainDialog::ReloadAlbum() {
  const std::string path(album_.GetFileName());
  if (path.empty()) return;
  static_cast<void>(album_.Load(path));
  FillItemList();
}

void MainDialog::OpenDroppedFile(std::string_view path) {
  if (IsAlbumPath(path)) {
    OpenAlbumFile(path, false);
  }
}

void MainDialog::OpenArgument(std::string_view argument) {
  // Spelled as typed, so that a folder whose name CP932 folds (〜 and ～) is found as it is.
  if (const std::optional<std::string> path = platform::TypedTextToCp932(argument)) {
    OpenDroppedFile(*path);
  } else if (const auto missing = platform::FirstCharacterWithoutCp932Form(argument)) {
    const QString name =
        QString::fromUtf8(argument.data(), static_cast<qsizetype>(argument.size()));
    gui::ShowNotice(this,
                    AlbumNotOpened(name, WithoutProgramForm(*missing), !state_.albumPath.empty()));
  }
}

QRect MainDialog::ThumbnailRect() const {
  return QRect(gui::MapDialogPoint(*this, kThumbnailX, kThumbnailY),
               QSize(kThumbnailEdge, kThumbnailEdge));
}

void MainDialog::RequestQuit() {
  state_.quitRequested = true;
  // A dialog open over this window goes with it, as it would with its owner. A question of the
  // job is answered No: the job ends without writing.
  for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this;) {
    modal->close();
    QWidget* next = QApplication::activeModalWidget();
    if (next == modal) break;  // it refused to close
    modal = next;
  }
  if (!jobRunning_) close();
}

void MainDialog::Execute() {
  if (jobRunning_) return;
  CollectSettings();
  ShowSettings();
  if (const std::optional<gui::Notice> refusal = SettingsRefusal(settings_)) {
    gui::ShowNotice(this, *refusal);
    return;
  }
  jobRunning_ = true;
  // Nothing the job reads can change meanwhile: the settings' controls, the album's buttons and
  // drops all belong to this disabled window.
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  job_ = std::make_unique<JobThread>(
      settings_, album_, state_, this,
      [this](bool ran, JobSummary summary) { EndJob(ran, summary); });
}

void MainDialog::EndJob(bool ran, const JobSummary& summary) {
  job_.reset();
  platform::GiveBackFreedBlocks();
  QApplication::restoreOverrideCursor();
  setEnabled(true);
  jobRunning_ = false;
  // A thumbnail not built before the job is built now.
  update(ThumbnailRect());
  // A quit does not wait for anyone to read the summary.
  if (state_.quitRequested) {
    close();
    return;
  }
  // A job that does not start has told why through its questions, or was declined there.
  if (ran) gui::ShowNotice(this, JobReport(summary, settings_));
}

void MainDialog::paintEvent(QPaintEvent* event) {
  const QRect square = ThumbnailRect();
  if (!event->rect().intersects(square)) return;
  const std::uint32_t item = state_.selectedItem;
  // Built when first shown: an album of many pictures opens without reading them all. No item
  // selected, nothing to show. While a job reads the album on its thread, the album is only read
  // here too.
  if (!album_.HasThumbnail(item) && (jobRunning_ || !album_.BuildPictureInfo(item))) return;
  QPainter painter(this);
  PainterCanvas canvas(painter);
  album_.DrawThumbnail(canvas, item, square.x(), square.y());
}

void MainDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void MainDialog::reject() {}

void MainDialog::closeEvent(QCloseEvent* event) {
  if (jobRunning_) {
    // The job stops at its next step and the program ends after it.
    state_.quitRequested = true;
    event->ignore();
    return;
  }
  event->accept();
  emit Closed();
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) { gui::AcceptFileDrag(*event); }

void MainDialog::dropEvent(QDropEvent* event) {
  const std::optional<QUrl> dropped = gui::TakeDroppedFile(*event);
  if (!dropped) return;
  const std::string hostPath = dropped->toLocalFile().toStdString();
  if (auto path = platform::ProgramPathOf(hostPath)) {
    OpenDroppedFile(*path);
    return;
  }
  // An album the program cannot name is told; any other file is ignored, as always.
  if (!IsAlbumPath(dropped->fileName().toStdString())) return;
  const auto missing = platform::FirstCharacterWithoutCp932Form(hostPath);
  const QString why = missing ? WithoutProgramForm(*missing)
                              : QString::fromUtf8("この場所はどのドライブにも含まれていません。");
  gui::ShowNotice(this, AlbumNotOpened(dropped->toLocalFile(), why, !state_.albumPath.empty()));
}

void MainDialog::OpenChosenAlbum() {
  if (gui::ShowOpenAlbumDialog(this, openAlbum_)) OpenAlbumFile(openAlbum_.path, true);
}

void MainDialog::ChooseOutputDirectory() {
  CollectSettings();
  if (auto chosen = gui::ShowDirectoryPicker(this, settings_.outputDirectory)) {
    settings_.outputDirectory = std::move(*chosen);
    ShowSettings();
    update();
  }
}

void MainDialog::ShowJpegSettings() {
  if (outputFormat_->currentIndex() == static_cast<int>(OutputFormat::kJpeg)) {
    ShowJpegSettingsDialog(settings_, this);
  }
}

void MainDialog::FollowXWhenKeepingAspect() {
  const bool follows = keepAspect_->isChecked() && sizeUnit_->currentIndex() == kSizeUnitPercent;
  if (follows) ShowNumber(*height_, NumberIn(*width_));
  height_->setEnabled(!follows);
}

void MainDialog::SelectionChanged(const QItemSelection& selected,
                                  const QItemSelection& deselected) {
  // A click on an empty part of the list only takes the selection away: the thumbnail stays on
  // the row that lost it.
  const QModelIndexList rows = selected.isEmpty() ? deselected.indexes() : selected.indexes();
  if (rows.isEmpty()) return;
  state_.selectedItem = static_cast<std::uint32_t>(rows.first().row());
  update(ThumbnailRect());
}

}  // namespace zel::app
