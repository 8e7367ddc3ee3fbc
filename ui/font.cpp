// Fonts from LOGFONT fields, measured in cells.
#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cstring>

#include "host/codepage.h"
#include "ui/qt/gdi_data.h"

namespace ui {
namespace {

constexpr const char* kCellFace = "IPAGothic";
constexpr int kDefaultPixels = 16;

// The family list is read once, at the first call, so a face installed while the program runs is
// not found until it restarts.
bool FaceInstalled(const QString& face) {
  static const QStringList families = QFontDatabase::families();
  return !face.isEmpty() && families.contains(face, Qt::CaseInsensitive);
}

std::shared_ptr<FontData> MakeFont(const LOGFONT& lf) {
  auto d = std::make_shared<FontData>();
  d->lf = lf;
  // The low two bits hold the pitch; the family bits above them are kept.
  d->lf.lfPitchAndFamily = static_cast<uint8_t>((lf.lfPitchAndFamily & ~3) | FIXED_PITCH);
  // One byte longer than the field, so a name that fills it without a terminator still ends in a
  // zero.
  char face[sizeof lf.lfFaceName + 1] = {};
  std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
  QString wanted = QString::fromStdString(host::Cp932ToUtf8(face));
  // The sign is dropped, so positive and negative heights both count as pixel sizes: -15 gives 15,
  // which the next step raises to 16.
  int pixels = lf.lfHeight == 0 ? kDefaultPixels : std::abs(lf.lfHeight);
  pixels += pixels & 1;  // even sizes keep a full-width glyph at exactly two cells
  QFont f(FaceInstalled(wanted) ? wanted : QString(kCellFace));
  f.setPixelSize(pixels);
  // Weight 0 means the default and becomes 400; the clamp keeps other values within the toolkit's
  // 1 to 1000.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? 400 : lf.lfWeight, 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setFixedPitch(true);
  f.setKerning(false);
  d->font = f;
  QFontMetrics fm(f);
  // At least 1, so cell sizes can serve as divisors.
  d->cellWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
  d->cellHeight = std::max(1, fm.height());
  d->ascent = fm.ascent();
  // Only recorded, not enforced: a face that fails is still used.
  d->cellExact = fm.horizontalAdvance(QChar(0x3042)) == 2 * d->cellWidth;
  return d;
}

}  // namespace

TFont::TFont(const LOGFONT& lf) : data_(MakeFont(lf)) {}

TFont::TFont(const char* face, int height, int weight) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  data_ = MakeFont(lf);
}

TFont TFont::SystemFixed() {
  return TFont(kCellFace, -kDefaultPixels);
}

int TFont::GetHeight() const { return data_->cellHeight; }
int TFont::GetAveWidth() const { return data_->cellWidth; }
int TFont::GetAscent() const { return data_->ascent; }
bool TFont::IsCellExact() const { return data_->cellExact; }
std::string TFont::GetFaceName() const { return data_->font.family().toStdString(); }

// Gives the requested values, not the ones in use: a font made with height -15 reports -15 though
// it is drawn at 16 pixels, and a missing face keeps its own name.
bool TFont::GetObject(LOGFONT& lf) const {
  lf = data_->lf;
  return true;
}

}  // namespace ui
