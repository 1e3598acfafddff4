#pragma once
#include <QPixmap>
#include <QString>

namespace ui {

// A picture of the program folder's Skin/ folder ("main_back" reads
// Skin/main_back.png). Loaded once and kept; a missing picture gives a null
// pixmap, and every caller has a drawn fallback for it. Main thread only.
QPixmap SkinPicture(const QString& name);

// A file of the program folder, such as "App_date.dat" or "Format/MP4.png".
QString ProgramFile(const QString& relative);

// Forgets the loaded pictures (tests that switch program folders).
void ClearSkinCache();

// The accent and base colours every drawn fallback uses.
inline constexpr QRgb kAccent = 0x2F80ED;
inline constexpr QRgb kAccentDark = 0x1C5FBF;
inline constexpr QRgb kWindowBack = 0xF4F6FA;
inline constexpr QRgb kText = 0x0C0D0F;

}  // namespace ui
