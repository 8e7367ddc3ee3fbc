#pragma once
// The widgets that carry frames, MDI clients and MDI children. Private to the layer.
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace ui {

class TWindow;

// The window a widget stands for, or null once the window is gone.
TWindow* OwnerOf(const QObject* widget);

class FrameWidget : public QMainWindow {
 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
};

// The MDI client's area. Ctrl+Tab and the Ctrl key reach the windows: the program moves between
// its windows itself.
class MdiArea : public QMdiArea {
 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};

class SubWindow : public QMdiSubWindow {
 public:
  SubWindow();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool userChangePending_ = false;
};

// Passes resizes and keys of a widget that is not a canvas on to its window.
class EventForwarder : public QObject {
 public:
  EventForwarder(TWindow* owner, QObject* parent) : QObject(parent), owner_(owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TWindow* owner_;
};

}  // namespace ui
