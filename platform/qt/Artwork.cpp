#include "Artwork.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QBitmap>
#include <QColor>
#include <QImageReader>
#include <QString>

// Outside any namespace: the resource initialiser lives in the global one.
static void InitArtworkResources() {
    Q_INIT_RESOURCE(quillmere);
}

namespace qm::qt {

namespace {

// Not zero and far from small integers, so a stray number is not taken for an icon.
constexpr std::uint32_t kIconHandleBase = 0x51A70000u;
constexpr int kTraySizes[] = {16, 22, 24, 32, 48};

QPixmap Masked(const QString& path) {
    // Read by Qt's own XPM reader: left to guess, Qt loads every image-format
    // plugin (and libjpeg) to ask each whether it knows the file.
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    if (pixmap.isNull()) throw std::runtime_error("cannot load " + path.toStdString());
    pixmap.setMask(pixmap.createMaskFromColor(QColor(192, 192, 192), Qt::MaskInColor));
    return pixmap;
}

void CheckIndex(int n) {
    if (n < 1 || n > Artwork::kCount) throw std::out_of_range("invalid index");
}

}  // namespace

Artwork::Artwork() {
    InitArtworkResources();
    for (int n = 1; n <= kCount; ++n) {
        m_pictures[n - 1] = Masked(QStringLiteral(":/quillmere/picture%1.xpm").arg(n));
        for (int size : kTraySizes)
            m_icons[n - 1].addPixmap(
                Masked(QStringLiteral(":/quillmere/icon%1-%2.xpm").arg(n).arg(size)));
    }
    m_window.addPixmap(Masked(QStringLiteral(":/quillmere/quillmere.xpm")));
}

const QPixmap& Artwork::Picture(int n) const {
    CheckIndex(n);
    return m_pictures[n - 1];
}

QPixmap Artwork::Picture(int n, double deviceScale) const {
    const QPixmap& art = Picture(n);
    if (!(deviceScale > 1.0)) return art;
    const QSize size(static_cast<int>(std::lround(art.width() * deviceScale)),
                     static_cast<int>(std::lround(art.height() * deviceScale)));
    QPixmap sharp = art.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    sharp.setDevicePixelRatio(deviceScale);
    return sharp;
}

QPixmap Artwork::Picture(int n, double deviceScale, double share) const {
    if (!(share < 1.0)) return Picture(n, deviceScale);
    const QPixmap& art = Picture(n);
    const double scale = std::max(deviceScale, 1.0);
    const QSize size(static_cast<int>(std::lround(art.width() * scale * share)),
                     static_cast<int>(std::lround(art.height() * scale * share)));
    QPixmap smaller = art.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    smaller.setDevicePixelRatio(scale);
    return smaller;
}

const QIcon& Artwork::Icon(int n) const {
    CheckIndex(n);
    return m_icons[n - 1];
}

std::uint32_t Artwork::IconHandle(int n) {
    CheckIndex(n);
    return kIconHandleBase + static_cast<std::uint32_t>(n);
}

int Artwork::IconOfHandle(std::uint32_t handle) {
    if (handle <= kIconHandleBase || handle > kIconHandleBase + kCount) return 0;
    return static_cast<int>(handle - kIconHandleBase);
}

}  // namespace qm::qt
