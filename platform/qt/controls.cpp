// The dialog's controls on Qt Widgets, one real widget per template item:
// push buttons, check boxes, edit boxes, drop-down lists and labels. Each
// turns its widget's user signals into the platform's notifications and
// answers the messages of its class. Where the toolkit and the platform
// disagree in what a user sees or gets, the platform's behaviour is made.
#include "controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>

#include "convert.h"

namespace glyphmere::qt {
namespace {

QString TitleOf(const DialogItemTemplate& item) {
  return item.title.kind == TemplateName::Kind::kString
             ? ToQString(item.title.text)
             : QString();
}

// ---------------------------------------------------------------------------

class PushButtonControl : public ControlWindow {
 public:
  PushButtonControl(ControlHost* host, const DialogItemTemplate& item,
                    QPushButton* button)
      : ControlWindow(host, item, button), button_(button) {
    // Enter is the dialog keyboard's to handle, not Qt's default-button
    // logic.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setText(TitleOf(item));
    QObject::connect(button, &QPushButton::clicked, button,
                     [this] { this->host()->Notify(id(), BN_CLICKED, this); });
  }

  bool SetText(const std::u16string& text) override {
    button_->setText(ToQString(text));
    return true;
  }
  std::u16string Text() const override { return FromQString(button_->text()); }
  bool IsPushButton() const override { return true; }
  void Click() override { button_->click(); }

 private:
  QPushButton* button_;
};

// ---------------------------------------------------------------------------

class CheckBoxControl : public ControlWindow {
 public:
  CheckBoxControl(ControlHost* host, const DialogItemTemplate& item,
                  QCheckBox* box)
      : ControlWindow(host, item, box), box_(box) {
    box->setText(TitleOf(item));
    // `clicked` comes after the box toggled: BN_CLICKED sees the new state.
    QObject::connect(box, &QCheckBox::clicked, box,
                     [this] { this->host()->Notify(id(), BN_CLICKED, this); });
  }

  bool SetText(const std::u16string& text) override {
    box_->setText(ToQString(text));
    return true;
  }
  std::u16string Text() const override { return FromQString(box_->text()); }

 protected:
  bool ClassMessage(UINT message, WPARAM wparam, LPARAM lparam,
                    LRESULT* result) override {
    switch (message) {
      case BM_GETCHECK:
        *result = box_->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return true;
      case BM_SETCHECK:
        // The program's own change: no BN_CLICKED, which only the user's
        // clicks send.
        box_->setChecked(wparam == BST_CHECKED);
        *result = 0;
        return true;
      default:
        return ControlWindow::ClassMessage(message, wparam, lparam, result);
    }
  }

 private:
  QCheckBox* box_;
};

// ---------------------------------------------------------------------------

// A line edit keeps this many pixels free on each side of its text, inside
// its contents rectangle and text margins; the text has the rest.
constexpr int kLineEditTextMargin = 2;

class LineEdit : public QLineEdit {
 public:
  explicit LineEdit(QWidget* parent) : QLineEdit(parent) {}

  // The width the text can take without scrolling.
  int TextRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).width() -
           2 * kLineEditTextMargin;
  }
};

// An edit box without ES_AUTOHSCROLL takes no more typing once its text
// would not fit: an edit that makes the text wider than the box, and wider
// than it already was, is refused. Text the program sets is not limited.
class FitValidator : public QValidator {
 public:
  explicit FitValidator(LineEdit* edit) : QValidator(edit), edit_(edit) {}

  void set_unlimited(bool unlimited) { unlimited_ = unlimited; }
  void Accepted(const QString& text) {
    accepted_width_ = QFontMetrics(edit_->font()).horizontalAdvance(text);
  }

  State validate(QString& input, int& position) const override {
    (void)position;
    if (unlimited_) return Acceptable;
    int width = QFontMetrics(edit_->font()).horizontalAdvance(input);
    if (width > edit_->TextRoom() && width > accepted_width_) return Invalid;
    return Acceptable;
  }

 private:
  LineEdit* edit_;
  bool unlimited_ = false;
  int accepted_width_ = 0;
};

class EditControl : public ControlWindow {
 public:
  EditControl(ControlHost* host, const DialogItemTemplate& item, LineEdit* edit)
      : ControlWindow(host, item, edit), edit_(edit) {
    edit->setFrame(true);
    if (item.style & ES_READONLY) {
      edit->setReadOnly(true);
      // A read-only edit box shows the dialog colour, not the white of an
      // editable one.
      QPalette palette = edit->palette();
      palette.setColor(QPalette::Base, palette.color(QPalette::Window));
      edit->setPalette(palette);
    }
    edit->setText(TitleOf(item));
    edit->setCursorPosition(0);
    if (!(item.style & ES_AUTOHSCROLL)) {
      validator_ = new FitValidator(edit);
      validator_->Accepted(edit->text());
      edit->setValidator(validator_);
      QObject::connect(
          edit, &QLineEdit::textChanged, edit,
          [this](const QString& text) { validator_->Accepted(text); });
    }
    // The user's edits only; SetText notifies on its own.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this] {
      this->host()->Notify(id(), EN_UPDATE, this);
      this->host()->Notify(id(), EN_CHANGE, this);
    });
  }

  bool SetText(const std::u16string& text) override {
    if (validator_ != nullptr) validator_->set_unlimited(true);
    edit_->setText(ToQString(text));
    if (validator_ != nullptr) validator_->set_unlimited(false);
    // The platform leaves the caret at the start of new text.
    edit_->setCursorPosition(0);
    // Sent whether or not the text changed, inside the call.
    this->host()->Notify(id(), EN_UPDATE, this);
    this->host()->Notify(id(), EN_CHANGE, this);
    return true;
  }
  std::u16string Text() const override { return FromQString(edit_->text()); }

  bool SelectText(int start, int end) override {
    int length = static_cast<int>(edit_->text().size());
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, end);
    // The caret ends at `end`, as after a selection made with Shift.
    if (start == end)
      edit_->setCursorPosition(end);
    else
      edit_->setSelection(start, end - start);
    return true;
  }

 private:
  LineEdit* edit_;
  FitValidator* validator_ = nullptr;
};

// ---------------------------------------------------------------------------

class ComboBoxControl : public ControlWindow {
 public:
  ComboBoxControl(ControlHost* host, const DialogItemTemplate& item,
                  QComboBox* combo, int dropped_height)
      : ControlWindow(host, item, combo), combo_(combo) {
    combo->setEditable(false);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The template height is the height with the list dropped down; the
    // list shows as many entries as fit under the closed box.
    int closed = combo->height();
    int entry = std::max(1, QFontMetrics(combo->font()).height());
    combo->setMaxVisibleItems(std::max(1, (dropped_height - closed) / entry));
    // A selection made in the list, by the keyboard search or the wheel.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo,
                     [this](int index) {
                       if (index == selection_) return;
                       selection_ = index;
                       this->host()->Notify(id(), CBN_SELCHANGE, this);
                     });
  }

  bool SetText(const std::u16string& text) override {
    (void)text;
    return false;  // a drop-down list has no text of its own to set
  }
  std::u16string Text() const override {
    return FromQString(combo_->currentText());
  }

  std::vector<QObject*> KeyTargets() const override { return {combo_->view()}; }
  bool IsPopup(const QObject* target) const override {
    return target == combo_->view();
  }
  QWidget* KeyWidget() const override {
    if (IsDroppedDown()) return combo_->view();
    return combo_;
  }

  bool ShowDropDown(bool show) override {
    if (show)
      combo_->showPopup();
    else
      combo_->hidePopup();
    return true;
  }
  bool IsDroppedDown() const override { return combo_->view()->isVisible(); }

  bool Key(QObject* target, QKeyEvent* event) override {
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    bool plain = modifiers == Qt::NoModifier;
    int key = event->key();
    bool navigation = key == Qt::Key_Up || key == Qt::Key_Down ||
                      key == Qt::Key_Left || key == Qt::Key_Right ||
                      key == Qt::Key_Home || key == Qt::Key_End ||
                      key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (IsPopup(target)) {
      // In the dropped-down list the arrows move the selection itself, as
      // on the platform, where each move is a CBN_SELCHANGE.
      if (!plain || !navigation || key == Qt::Key_Left || key == Qt::Key_Right)
        return false;
      QAbstractItemView* view = combo_->view();
      int before = view->currentIndex().row();
      static_cast<QObject*>(view)->event(event);
      int after = view->currentIndex().row();
      if (after != before && after >= 0) {
        combo_->setCurrentIndex(after);
        selection_ = after;
        this->host()->Notify(id(), CBN_SELCHANGE, this);
      }
      return true;
    }
    // Space opens Qt's list but not the platform's.
    if (key == Qt::Key_Space && plain) return true;
    if (!navigation || !plain) return false;
    Step(key);
    return true;
  }

 protected:
  bool ClassMessage(UINT message, WPARAM wparam, LPARAM lparam,
                    LRESULT* result) override {
    switch (message) {
      case CB_ADDSTRING:
        *result = AddString(reinterpret_cast<LPCWSTR>(lparam));
        return true;
      case CB_SETCURSEL: {
        int index = static_cast<int>(static_cast<INT_PTR>(wparam));
        // An index out of range (-1 included) clears the selection.
        bool valid = index >= 0 && index < combo_->count();
        Select(valid ? index : -1);
        *result = valid ? index : CB_ERR;
        return true;
      }
      case CB_GETCURSEL:
        *result = combo_->currentIndex() >= 0 ? combo_->currentIndex() : CB_ERR;
        return true;
      case CB_GETCOUNT:
        *result = combo_->count();
        return true;
      case CB_GETLBTEXT: {
        int index = static_cast<int>(static_cast<INT_PTR>(wparam));
        auto* buffer = reinterpret_cast<WCHAR*>(lparam);
        if (index < 0 || index >= combo_->count() || buffer == nullptr) {
          *result = CB_ERR;
          return true;
        }
        std::u16string text = FromQString(combo_->itemText(index));
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        *result = static_cast<LRESULT>(text.size());
        return true;
      }
      default:
        return false;
    }
  }

 private:
  LRESULT AddString(LPCWSTR text) {
    if (text == nullptr) return CB_ERR;
    std::u16string entry;
    for (size_t i = 0; text[i] != 0; i++) entry.push_back(text[i]);
    int index = combo_->count();
    // Qt selects the first entry added to an empty box; the platform keeps
    // it without a selection until one is made.
    int selected = combo_->currentIndex();
    combo_->insertItem(index, ToQString(entry));
    if (selected < 0) Select(-1);
    return index;
  }

  void Select(int index) {
    combo_->setCurrentIndex(index);
    selection_ = index;
  }

  // The closed list's keys. Every one of them notifies CBN_SELCHANGE, even
  // when the selection stays (Down on the last entry).
  void Step(int key) {
    int count = combo_->count();
    if (count == 0) return;
    int current = combo_->currentIndex();
    int page = std::max(1, combo_->maxVisibleItems());
    int next = current;
    switch (key) {
      case Qt::Key_Up:
      case Qt::Key_Left:
        next = current - 1;
        break;
      case Qt::Key_Down:
      case Qt::Key_Right:
        next = current + 1;
        break;
      case Qt::Key_Home:
        next = 0;
        break;
      case Qt::Key_End:
        next = count - 1;
        break;
      case Qt::Key_PageUp:
        next = current - (page - 1);
        break;
      case Qt::Key_PageDown:
        next = current + (page - 1);
        break;
      default:
        return;  // not a key of the closed list
    }
    Select(std::clamp(next, 0, count - 1));
    this->host()->Notify(id(), CBN_SELCHANGE, this);
  }

  QComboBox* combo_;
  int selection_ = -1;
};

// ---------------------------------------------------------------------------

class StaticControl : public ControlWindow {
 public:
  StaticControl(ControlHost* host, const DialogItemTemplate& item,
                QLabel* label)
      : ControlWindow(host, item, label), label_(label) {
    label->setTextFormat(Qt::PlainText);
    label->setText(TitleOf(item));
  }
  bool SetText(const std::u16string& text) override {
    label_->setText(ToQString(text));
    return true;
  }
  std::u16string Text() const override { return FromQString(label_->text()); }

 private:
  QLabel* label_;
};

// Classes the program does not use: an empty window that keeps the item's
// place, identifier and text.
class PlainControl : public ControlWindow {
 public:
  PlainControl(ControlHost* host, const DialogItemTemplate& item,
               QWidget* widget)
      : ControlWindow(host, item, widget), text_(ToQString(item.title.text)) {}
  bool SetText(const std::u16string& text) override {
    text_ = ToQString(text);
    return true;
  }
  std::u16string Text() const override { return FromQString(text_); }

 private:
  QString text_;
};

}  // namespace

// ---------------------------------------------------------------------------

ControlWindow::ControlWindow(ControlHost* host, const DialogItemTemplate& item,
                             QWidget* widget)
    : Window(host->HostDialog(), item.id),
      host_(host),
      widget_(widget),
      style_(item.style) {
  if (!(item.style & WS_VISIBLE)) widget->setVisible(false);
  if (item.style & WS_DISABLED) widget->setEnabled(false);
  if (widget->focusPolicy() != Qt::NoFocus)
    widget->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus
                                                     : Qt::ClickFocus);
  // Opaque controls: otherwise Qt repaints the dialog under a control at
  // every focus change and caret blink.
  widget->setAutoFillBackground(true);
}

ControlWindow::~ControlWindow() = default;

RECT ControlWindow::ClientRect() const {
  return {0, 0, widget_->width(), widget_->height()};
}

void ControlWindow::Invalidate(const RECT* rect, bool erase) {
  (void)rect;
  (void)erase;
  widget_->update();
}

LRESULT ControlWindow::Send(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (ClassMessage(message, wparam, lparam, &result)) return result;
  return 0;
}

bool ControlWindow::ClassMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                 LRESULT* result) {
  (void)wparam;
  (void)lparam;
  if (message == WM_GETFONT) {
    // Every control was given the dialog font.
    *result = reinterpret_cast<LRESULT>(host_->DialogFont());
    return true;
  }
  return false;
}

bool ControlWindow::Key(QObject* target, QKeyEvent* event) {
  (void)target;
  (void)event;
  return false;
}

bool ControlWindow::IsPopup(const QObject* target) const {
  (void)target;
  return false;
}

bool ControlWindow::SelectText(int start, int end) {
  (void)start;
  (void)end;
  return false;
}

bool ControlWindow::ShowDropDown(bool show) {
  (void)show;
  return false;
}

std::unique_ptr<ControlWindow> CreateControlWindow(
    ControlHost* host, const DialogItemTemplate& item, QWidget* parent) {
  RECT rect = ItemRect(host->Units(), item.x, item.y, item.cx, item.cy);
  QRect geometry = ToQRect(rect);
  switch (item.control_class) {
    case ControlClass::kButton: {
      if ((item.style & 0x0F) == BS_AUTOCHECKBOX) {
        auto* box = new QCheckBox(parent);
        box->setGeometry(geometry);
        return std::make_unique<CheckBoxControl>(host, item, box);
      }
      auto* button = new QPushButton(parent);
      button->setGeometry(geometry);
      return std::make_unique<PushButtonControl>(host, item, button);
    }
    case ControlClass::kEdit: {
      auto* edit = new LineEdit(parent);
      edit->setGeometry(geometry);
      return std::make_unique<EditControl>(host, item, edit);
    }
    case ControlClass::kComboBox: {
      auto* combo = new QComboBox(parent);
      // Closed, the box has the natural height of its font.
      geometry.setHeight(combo->sizeHint().height());
      combo->setGeometry(geometry);
      return std::make_unique<ComboBoxControl>(host, item, combo,
                                               rect.bottom - rect.top);
    }
    case ControlClass::kStatic: {
      auto* label = new QLabel(parent);
      label->setGeometry(geometry);
      return std::make_unique<StaticControl>(host, item, label);
    }
    default: {
      auto* widget = new QWidget(parent);
      widget->setGeometry(geometry);
      return std::make_unique<PlainControl>(host, item, widget);
    }
  }
}

}  // namespace glyphmere::qt
