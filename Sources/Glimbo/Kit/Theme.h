#pragma once
// The fixed colours and the type scale of the interface (dark in every window).
#include <QColor>
#include <QFont>

namespace Palette {
// Opaque colours.
inline const QColor ink{45, 36, 64};          // #2D2440
inline const QColor zibou{255, 247, 243};     // #FFF7F3
inline const QColor roseTendre{255, 217, 226};  // #FFD9E2
inline const QColor sakura{255, 143, 168};    // #FF8FA8
inline const QColor framboise{226, 75, 111};  // #E24B6F
inline const QColor matcha{109, 187, 124};    // #6DBB7C
inline const QColor yuzu{255, 200, 61};       // #FFC83D
inline const QColor ramune{90, 176, 242};     // #5AB0F2
inline const QColor bad{255, 107, 129};       // #FF6B81
inline const QColor surface{36, 27, 39};      // #241B27
inline const QColor bg{0, 0, 0};
// White at an opacity.
inline const QColor card = QColor::fromRgbF(1, 1, 1, 0.06f);
inline const QColor cardStroke = QColor::fromRgbF(1, 1, 1, 0.10f);
inline const QColor textSoft = QColor::fromRgbF(1, 1, 1, 0.78f);
inline const QColor textFaint = QColor::fromRgbF(1, 1, 1, 0.62f);
inline const QColor filet = QColor::fromRgbF(1, 1, 1, 0.12f);
inline const QColor reglageActif = QColor::fromRgbF(1, 1, 1, 0.62f);
// Aliases: the very colour of another name.
inline const QColor& accent = sakura;
inline const QColor& onAccent = ink;
inline const QColor& good = matcha;
inline const QColor& warn = yuzu;
}  // namespace Palette

namespace Theme {
// The system white (or black) at an opacity, for the kit's fixed overlays.
QColor white(qreal opacity);
QColor black(qreal opacity);

// The interface's typeface (Inter, embedded), registered on first use.
QString family();

// The interface's font at a size in points (one point is one logical pixel) and weight.
// Type scale: 28 semibold titles and large figures; 17 semibold empty-state title; 15 semibold
// category title; 14 semibold primary button; 13 semibold figures and selected pill; 13 medium
// secondary button and pills; 13 regular body text; 10 heavy check mark.
QFont font(qreal size, QFont::Weight weight = QFont::Normal);

// Weights named as the interface describes them.
inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;
inline constexpr QFont::Weight bold = QFont::Bold;
inline constexpr QFont::Weight heavy = QFont::ExtraBold;

// Sets a widget's palette for the dark interface (white text on transparent backgrounds).
void applyDark(class QWidget* w);
}  // namespace Theme
