#include "DesignFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>

#include "Design.h"

namespace qm::qt {

using namespace design;

QFont DesignFont(bool bold, double twipsPerPixel, double scale) {
    QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    font.setPointSizeF(kFontPoints * scale);
    // The design's self-sizing "Bytes received:" records how wide the design's
    // font set it. Most desktop sans faces run wider; they are narrowed until
    // that caption fits again, so that every caption keeps its design place.
    const double room = kLabel1.width / twipsPerPixel;
    const QString caption = QStringLiteral("Bytes received:");
    for (int stretch = 100; stretch > kWindowFontMinimumStretch; --stretch) {
        font.setStretch(stretch);
        if (QFontMetricsF(font).horizontalAdvance(caption) <= room) break;
    }
    font.setBold(bold);
    return font;
}

}  // namespace qm::qt
