/*
 * Turns a dialog template into a live Qt dialog. BuildDialog first sets the window flags, caption
 * and font, then sizes the dialog. For each control template it maps dialog units to pixels, makes
 * a widget of the template's kind through MakeControl, parents it to the dialog, names it after
 * its id and places it. The order matters because MapDialogRect measures the font the dialog
 * carries at the time of the call. FindControl later finds a control again by the name that
 * ControlName gives it.
 */
#include "gui/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QTreeWidget>

#include "gui/look.h"

namespace zel::gui {
namespace {

// A group box drawn as the layout expects it: the title sits on the frame's top line, so the
// controls placed just below the title stay clear of the frame.
class TitledFrame : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  // The frame's top edge is drawn half a font height down, so it runs through the middle of the
  // title. The title's box is then filled with the window colour to hide the line behind the text.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QColor background = palette().color(QPalette::Window);
    painter.setPen(background.darker(140));
    painter.drawRect(rect().adjusted(0, metrics.height() / 2, -1, -1));
    if (title().isEmpty()) return;
    // The box is 4 pixels wider than the text and centred, which leaves 2 pixels of gap on each
    // side of the title.
    const QRect text(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
    painter.fillRect(text, background);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(text, Qt::AlignCenter, title());
  }
};

// Both BuildDialog and FindControl use this name, so they always agree; for example, id 1036
// becomes "id1036".
QString ControlName(int id) { return QStringLiteral("id%1").arg(id); }

// MulDiv's rounding, for the non-negative values of a layout.
int ScaleRounded(int value, int numerator, int denominator) {
  // Adding half the denominator before the integer division rounds halves upwards: 10 * 7 / 4
  // gives (70 + 2) / 4 = 18, where the exact value is 17.5.
  return (value * numerator + denominator / 2) / denominator;
}

QLineEdit* MakeEdit(const ControlTemplate& c) {
  auto* edit = new QLineEdit;
  if (c.flags & kReadOnly) {
    // Like the dialog around it, as a field that cannot be typed into.
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
  edit->setFrame((c.flags & kNoBorder) == 0);
  if (c.flags & kDigitsOnly) {
    // The pattern's "*" still accepts an empty field, so a digits-only edit can be left blank.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  }
  return edit;
}

QPushButton* MakeButton(const ControlTemplate& c) {
  auto* button = new QPushButton(QString::fromUtf8(c.text));
  button->setAutoDefault(false);
  button->setDefault((c.flags & kDefaultButton) != 0);
  return button;
}

QTreeWidget* MakeList(const ControlTemplate& c) {
  auto* list = new QTreeWidget;
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode((c.flags & kSingleSelection) ? QAbstractItemView::SingleSelection
                                                      : QAbstractItemView::ExtendedSelection);
  list->header()->setStretchLastSection(false);
  return list;
}

QLabel* MakeIcon(const QRect& pixels) {
  auto* label = new QLabel;
  // The icon is square and fits the shorter side: a 32 x 20 pixel rectangle gets a 20 x 20 pixmap.
  const int side = std::min(pixels.width(), pixels.height());
  label->setPixmap(ProgramIcon().pixmap(side, side));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// `pixels` is used only for icons. A kind that none of the cases handle gets a plain, empty
// QWidget.
QWidget* MakeControl(const ControlTemplate& c, const QRect& pixels) {
  const QString text = QString::fromUtf8(c.text);
  switch (c.kind) {
    case ControlKind::kGroupBox:
      return new TitledFrame(text);
    case ControlKind::kStaticText: {
      auto* label = new QLabel(text);
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      return label;
    }
    case ControlKind::kEdit:
      return MakeEdit(c);
    case ControlKind::kPushButton:
    case ControlKind::kIconButton:
      return MakeButton(c);
    case ControlKind::kCheckBox:
      return new QCheckBox(text);
    case ControlKind::kDropDownList:
      return new QComboBox;
    case ControlKind::kReportList:
      return MakeList(c);
    case ControlKind::kTreeView: {
      auto* tree = new QTreeWidget;
      tree->setHeaderHidden(true);
      return tree;
    }
    case ControlKind::kTrackBar: {
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setTickPosition(QSlider::TicksAbove);
      return slider;
    }
    case ControlKind::kProgressBar: {
      auto* bar = new QProgressBar;
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::kIcon:
      return MakeIcon(pixels);
  }
  return new QWidget;
}

// Centres the dialog on `point`, kept inside the screen's free area.
void CentreOn(QDialog& dialog, QPoint point) {
  // screenAt gives null for a point that lies on no screen, so the primary screen is used instead.
  // With no screen at all, the dialog is centred on the point without clamping.
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  QRect frame(QPoint(0, 0), dialog.size());
  frame.moveCenter(point);
  if (screen) {
    const QRect free = screen->availableGeometry();
    // The clamp keeps the frame inside the free area: a 400-pixel dialog centred at x 1900 on a
    // free area 1920 wide starts at 1700, which is then pulled back to 1519. A dialog wider than
    // the area is kept at its left edge.
    frame.moveLeft(std::max(free.left(), std::min(frame.left(), free.right() - frame.width())));
    frame.moveTop(std::max(free.top(), std::min(frame.top(), free.bottom() - frame.height())));
  }
  dialog.move(frame.topLeft());
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  // The sum over 52 letters divided by 26 is twice the average width, and (n + 1) / 2 rounds it.
  // For example, 377 pixels gives 14, then 7.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect MapDialogRect(const QWidget& dialog, const QRect& du) {
  // The base units are measured from the font the dialog holds now. With base units 7 and 16, a du
  // x of 10 becomes (70 + 2) / 4 = 18 pixels and a du y of 8 becomes 16 pixels.
  const DialogBaseUnits base = BaseUnitsOf(dialog.font());
  return QRect(ScaleRounded(du.x(), base.x, 4), ScaleRounded(du.y(), base.y, 8),
               ScaleRounded(du.width(), base.x, 4), ScaleRounded(du.height(), base.y, 8));
}

QPoint MapDialogPoint(const QWidget& dialog, int x, int y) {
  return MapDialogRect(dialog, QRect(x, y, 0, 0)).topLeft();
}

void BuildDialog(QDialog& dialog, const DialogTemplate& t) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (t.style & kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  dialog.setWindowFlags(flags);
  dialog.setWindowTitle(QString::fromUtf8(t.caption));
  QFont font(QString::fromUtf8(t.fontName));
  font.setPointSize(t.fontPointSize);
  dialog.setFont(font);
  dialog.setAcceptDrops((t.style & kAcceptsFiles) != 0);
  // This must come after setFont, since the mapping reads the dialog's font.
  dialog.setFixedSize(MapDialogRect(dialog, QRect(0, 0, t.width, t.height)).size());

  for (const ControlTemplate& c : t.controls) {
    const QRect pixels = MapDialogRect(dialog, QRect(c.x, c.y, c.width, c.height));
    QWidget* control = MakeControl(c, pixels);
    // Parenting hands each control to the dialog, which deletes it along with itself. A control
    // whose id is kNoId gets no name, so FindControl cannot reach it.
    control->setParent(&dialog);
    if (c.id != kNoId) control->setObjectName(ControlName(c.id));
    control->setEnabled((c.flags & kDisabled) == 0);
    QRect geometry = pixels;
    // A drop-down list's template height covers the open list; closed it is as tall as it needs.
    if (c.kind == ControlKind::kDropDownList) geometry.setHeight(control->sizeHint().height());
    control->setGeometry(geometry);
  }

  // CentreOn reads the fixed size set above. When both flags are set, centring on the screen runs
  // last and wins.
  if (t.style & kCentredOnPointer) CentreOn(dialog, QCursor::pos());
  if (t.style & kCentredOnScreen) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      CentreOn(dialog, screen->availableGeometry().center());
    }
  }
}

QWidget* FindControl(const QWidget& dialog, int id) {
  // Only the dialog's direct children are searched, and these are exactly the controls BuildDialog
  // parented.
  return dialog.findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

}  // namespace zel::gui
