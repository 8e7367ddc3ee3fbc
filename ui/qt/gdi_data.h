#pragma once
// What fonts and device contexts hold on the toolkit side. Private to the layer.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <memory>

#include "ui/gdi.h"
#include "ui/messages.h"

namespace ui {

struct FontData {
  QFont font;
  LOGFONT lf;
  int cellWidth = 8;
  int cellHeight = 16;
  int ascent = 13;
  bool cellExact = false;
};

struct DCData {
  QImage* image = nullptr;
  QImage scratch;  // for windows that keep no picture
  QPainter* painter = nullptr;         // the own painter, or the one of a context open before
  std::unique_ptr<QPainter> ownPainter;
  TWindow* window = nullptr;           // the window whose picture it draws on
  QPointer<QWidget> shownOn;  // updated when the context ends
  std::shared_ptr<FontData> font;
  TColor text = TColor::Black;
  TColor background = TColor::White;
  int bkMode = OPAQUE;
  TColor brush = TColor::White;
  TColor pen = TColor::Black;
  int penWidth = 1;
  QPoint position;
};

inline QColor ToQColor(TColor c) { return QColor(c.Red(), c.Green(), c.Blue()); }

}  // namespace ui
