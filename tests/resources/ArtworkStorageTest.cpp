#include <gtest/gtest.h>

#include <QDirIterator>
#include <QGuiApplication>
#include <QResource>

#include "Artwork.h"

namespace {

// Compressed, the pictures would be decoded once at start through libzstd,
// whose pages would then stay resident for the life of the window.
TEST(ArtworkStorage, EveryPictureIsStoredUncompressedAndStillLoads) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "artwork_storage_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const qm::qt::Artwork artwork;

    int stored = 0;
    for (QDirIterator it(":/quillmere"); it.hasNext();) {
        const QString path = it.next();
        const QResource resource(path);
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << path.toStdString();
        EXPECT_GT(resource.uncompressedSize(), 0) << path.toStdString();
        ++stored;
    }
    // A picture and five tray sizes of each icon, and the window's own.
    EXPECT_EQ(stored, qm::qt::Artwork::kCount * 6 + 1);
    for (int n = 1; n <= qm::qt::Artwork::kCount; ++n)
        EXPECT_FALSE(artwork.Picture(n).isNull()) << n;
    EXPECT_FALSE(artwork.WindowIcon().isNull());
}

}  // namespace
