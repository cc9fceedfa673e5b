/*
 * Turns a page's list of design::Control entries into live Qt widgets. CreateControls walks the
 * list once: it builds each widget by its kind, then sets its name, place, colour and buddy.
 * Frames and buddy labels are looked up by object name among the widgets made so far, so they must
 * stand in the design before the controls that refer to them. A coloured widget also gets a
 * ColourKeeper, which works its colour out again when the application's palette changes.
 */
#include "app/design_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include "app/app_icon.h"
#include "app/fitted_text.h"
#include "app/look.h"
#include "app/records_edit.h"

namespace varnex::app {
namespace {

QString Caption(const design::Control& control) {
  return QString::fromUtf8(control.caption != nullptr ? control.caption : "");
}

QRect PlaceOf(const design::Control& control) {
  return QRect(control.place.x, control.place.y, control.place.width, control.place.height);
}

QFont FontOf(design::Look look) {
  switch (look) {
    case design::Look::Standard:
      return StandardFont();
    case design::Look::Bold:
      return BoldCaptionFont();
    case design::Look::Progress:
      return ProgressFont();
    case design::Look::Banner:
      return BannerFont();
  }
  return StandardFont();
}

// None shares the result of Right, Qt::ElideRight, and does not become Qt::ElideNone.
Qt::TextElideMode ElideModeOf(design::Elide elide) {
  switch (elide) {
    case design::Elide::Middle:
      return Qt::ElideMiddle;
    case design::Elide::Left:
      return Qt::ElideLeft;
    case design::Elide::Right:
    case design::Elide::None:
      break;
  }
  return Qt::ElideRight;
}

QColor QtColourOf(design::Rgb rgb) {
  return QColor(rgb.red, rgb.green, rgb.blue);
}

design::Rgb RgbOf(const QColor& colour) {
  return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
          static_cast<std::uint8_t>(colour.blue())};
}

void ApplyTextColour(QWidget& widget, design::Colour colour) {
  // The background comes from the application's palette, because the widget's own may still hold
  // the colour set by an earlier call.
  const QPalette ground = QApplication::palette();
  // Every value but BannerBlue counts as dark blue here, so Standard has to be turned away by the
  // caller, as SetTextColour does.
  const design::Rgb designed =
      colour == design::Colour::BannerBlue ? design::kBannerBlue : design::kDarkBlue;
  const QColor shown = QtColourOf(design::TextColourOn(
      designed, RgbOf(ground.color(QPalette::Window)), RgbOf(ground.color(QPalette::Link))));
  // Starting from the widget's own palette keeps its other roles. Three text roles are set because
  // labels, edits and buttons each draw their text with a different one.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, shown);
  palette.setColor(QPalette::Text, shown);
  palette.setColor(QPalette::ButtonText, shown);
  widget.setPalette(palette);
}

// Gives a coloured widget its colour again when the application's palette changes (the desktop
// switched between a light and a dark theme). Qt tells the application object and the windows of
// that change, not the widgets inside them.
class ColourKeeper final : public QObject {
 public:
  // The widget is the keeper's parent, so the keeper is deleted along with it and its reference
  // does not outlive the widget.
  ColourKeeper(QWidget& widget, design::Colour colour)
      : QObject(&widget), widget_(widget), colour_(colour) {
    QApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A filter on the application object sees the events of other objects too, hence the test of
    // watched.
    if (watched == QApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
      ApplyTextColour(widget_, colour_);
    // The event is passed on, so the application and the other keepers still receive it.
    return false;
  }

 private:
  QWidget& widget_;
  design::Colour colour_;
};

QLabel* CreateLabel(const design::Control& control, QWidget* parent) {
  auto* label = new QLabel(Caption(control), parent);
  // By default QLabel guesses the format and would render a caption that looks like markup as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  // A Standard label gets no font of its own and goes on inheriting its parent's.
  if (control.look != design::Look::Standard)
    label->setFont(FontOf(control.look));
  switch (control.align) {
    case design::Align::TopLeft:
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      break;
    case design::Align::CentreLeft:
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      break;
    case design::Align::CentreRight:
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case design::Align::Default:
      break;
  }
  if (control.wraps)
    label->setWordWrap(true);
  return label;
}

QComboBox* CreateDelimiterBox(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // Pressing Enter on typed text must not add it to the list of items.
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : design::kDelimiterItems)
    combo->addItem(item);
  // The box keeps its text exactly as typed: a completer would match it to an item regardless
  // of case ("tab" to "Tab") when the box is left.
  combo->setCompleter(nullptr);
  return combo;
}

// A new Kind needs a case here: CreateControls uses the result at once, without a test for null.
QWidget* CreateWidget(const design::Control& control, QWidget* parent) {
  switch (control.kind) {
    case design::Kind::Frame: {
      auto* frame = new QGroupBox(Caption(control), parent);
      if (control.look != design::Look::Standard)
        frame->setFont(FontOf(control.look));
      return frame;
    }
    case design::Kind::Box: {
      auto* box = new QFrame(parent);
      box->setFrameShape(QFrame::Box);
      box->setFrameShadow(QFrame::Sunken);
      return box;
    }
    case design::Kind::Label:
      return CreateLabel(control, parent);
    case design::Kind::Edit:
      return new QLineEdit(parent);
    case design::Kind::RecordsEdit:
      return new RecordsEdit(parent);
    case design::Kind::Button: {
      auto* button = new QPushButton(Caption(control), parent);
      // In a dialog, an auto-default button would answer the Enter key pressed in another control.
      button->setAutoDefault(false);
      return button;
    }
    case design::Kind::CheckBox:
      return new QCheckBox(Caption(control), parent);
    case design::Kind::OptionButton:
      return new QRadioButton(Caption(control), parent);
    case design::Kind::ComboBox:
      return CreateDelimiterBox(parent);
    case design::Kind::StatusLabel: {
      auto* label = new FittedLabel(parent, ElideModeOf(control.elide));
      QFont font = StandardFont();
      font.setBold(false);  // the frame's bold caption is not inherited
      label->setFont(font);
      return label;
    }
    case design::Kind::Picture: {
      auto* picture = new QLabel(parent);
      picture->setPixmap(AppPicture(QSize(control.place.width, control.place.height)));
      return picture;
    }
  }
  return nullptr;
}

}  // namespace

void SetTextColour(QWidget& widget, design::Colour colour) {
  if (colour == design::Colour::Standard)
    return;
  ApplyTextColour(widget, colour);
  // Nothing stores the pointer, since the widget owns the keeper as its child.
  new ColourKeeper(widget, colour);
}

void CreateControls(design::Page page, QWidget& pageWidget) {
  for (const design::Control& control : design::ControlsOf(page)) {
    QWidget* parent = &pageWidget;
    // findChild searches all levels, so a frame inside another frame is found as well.
    if (control.frame != nullptr)
      parent = pageWidget.findChild<QWidget*>(control.frame);
    QWidget* widget = CreateWidget(control, parent);
    // Later controls find this one by its name as their frame or buddy.
    widget->setObjectName(control.name);
    // The place counts from the parent's corner: the frame's for a framed control, otherwise the
    // page's.
    widget->setGeometry(PlaceOf(control));
    SetTextColour(*widget, control.colour);
    if (control.buddy != nullptr) {
      pageWidget.findChild<QLabel*>(control.buddy)->setBuddy(widget);
      widget->setAccessibleName(QString::fromStdString(design::AccessibleName(control)));
    }
  }
}

}  // namespace varnex::app
