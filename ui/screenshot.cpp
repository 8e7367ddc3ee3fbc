// A picture of a top-level window for screenshots: its contents with a caption bar on top.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "ui/qt/window_impl.h"
#include "ui/testing.h"

namespace ui::testing {

bool SaveWindowPicture(TWindow& window, const std::string& pngPath) {
  WindowImpl* impl = ImplOf(&window);
  QWidget* w = impl ? impl->outer.data() : nullptr;
  if (!w) return false;
  // grab draws the widget and its children but not the system's title bar, so one is painted here.
  QPixmap contents = w->grab();
  QFont font = QApplication::font();
  font.setFamily("IPAGothic");
  font.setPixelSize(16);
  font.setBold(true);
  const int caption = 28;
  // The caption's height is added on top: contents of 640 x 480 give an image of 640 x 508, with
  // the contents starting at row 28.
  QImage image(contents.width(), contents.height() + caption, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(0, 0, image.width(), caption, QColor(0, 0, 128));
  p.setPen(Qt::white);
  p.setFont(font);
  p.drawText(QRect(8, 0, image.width() - 16, caption), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
  p.drawPixmap(0, caption, contents);
  // Painting must be over before the image is read for saving.
  p.end();
  return image.save(QString::fromStdString(pngPath), "PNG");
}

}  // namespace ui::testing
