// The pictures and the icon as the program carries them in its resources:
// sizes, encodings, that they are drawings at all, and that the right-hand
// picture is the left-hand one mirrored.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "vcl/Jpeg.h"
#include "vcl/Picture.h"

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void secondPictureIsTheFirstMirrored();
    void iconHasSixteenColours();
    void pictureThatCannotBeShownRaises_data();
    void pictureThatCannotBeShownRaises();
};

namespace {

DecodedJpeg decode_resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QImage(), false, file.errorString()};
    return decode_jpeg(file.readAll());
}

struct Difference {
    double mean = 0;
    int largest = 0;
};

Difference grey_difference(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
    Difference d;
    long total = 0;
    for (int y = 0; y < ga.height(); ++y) {
        for (int x = 0; x < ga.width(); ++x) {
            const int step = std::abs(int(ga.constScanLine(y)[x]) - int(gb.constScanLine(y)[x]));
            total += step;
            d.largest = std::max(d.largest, step);
        }
    }
    d.mean = double(total) / (ga.width() * ga.height());
    return d;
}

double dark_share(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) dark += grey.constScanLine(y)[x] < 128;
    return double(dark) / (grey.width() * grey.height());
}

}  // namespace

void PicturesTest::decode_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");

    QTest::newRow("Image1") << ":/pictures/workbench.jpg" << QSize(104, 69) << true;
    QTest::newRow("Image2") << ":/pictures/workbench-mirrored.jpg" << QSize(104, 69) << true;
    QTest::newRow("Image3 and the main window's") << ":/pictures/mouse.jpg" << QSize(32, 32) << false;
}

void PicturesTest::decode() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    const DecodedJpeg decoded = decode_resource(path);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), size);
    QCOMPARE(decoded.progressive, progressive);
    // A drawing on a light ground: some ink, mostly paper.
    const double ink = dark_share(decoded.image);
    QVERIFY2(ink > 0.03 && ink < 0.5, qPrintable(QString::number(ink)));
}

void PicturesTest::secondPictureIsTheFirstMirrored() {
    const DecodedJpeg first = decode_resource(":/pictures/workbench.jpg");
    const DecodedJpeg second = decode_resource(":/pictures/workbench-mirrored.jpg");
    QVERIFY(first.ok() && second.ok());
    QVERIFY(first.image.isGrayscale() && second.image.isGrayscale());  // black and white

    // Within what JPEG's rounding allows ...
    const Difference mirrored = grey_difference(first.image.mirrored(true, false), second.image);
    QVERIFY2(mirrored.mean < 1.0 && mirrored.largest <= 16,
             qPrintable(QStringLiteral("mean %1, largest %2").arg(mirrored.mean).arg(mirrored.largest)));
    // ... and not just because the drawing looks the same either way round.
    const Difference unmirrored = grey_difference(first.image, second.image);
    QVERIFY2(unmirrored.mean > 20 * std::max(mirrored.mean, 0.5), qPrintable(QString::number(unmirrored.mean)));
}

void PicturesTest::iconHasSixteenColours() {
    const QImage icon(":/icons/penrelay.png");
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_Indexed8);
    QVERIFY(icon.colorCount() <= 16);
    QVERIFY(icon.hasAlphaChannel());  // the corners are see-through
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);

    // The same file goes to the desktop.
    QFile resource(":/icons/penrelay.png"), desktop(PENRELAY_RESOURCES_DIR "/penrelay.png");
    QVERIFY(resource.open(QIODevice::ReadOnly) && desktop.open(QIODevice::ReadOnly));
    QCOMPARE(resource.readAll(), desktop.readAll());
}

void PicturesTest::pictureThatCannotBeShownRaises_data() {
    QTest::addColumn<QByteArray>("data");  // empty: no such file
    QTest::addColumn<QString>("reason");

    QFile mouse(":/pictures/mouse.jpg");
    QVERIFY(mouse.open(QIODevice::ReadOnly));
    const QByteArray whole = mouse.readAll();
    QTest::newRow("missing") << QByteArray() << "Cannot read the picture";
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << "Premature end of JPEG file";
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n") << "Not a JPEG file";
}

void PicturesTest::pictureThatCannotBeShownRaises() {
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.jpg");
    if (!data.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
    }

    TImage image;
    image.setPicture(":/pictures/mouse.jpg");
    QString message;
    try {
        image.setPicture(path);
    } catch (const EInvalidGraphic& error) {
        message = QString::fromStdString(error.Message);
    }
    QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
    // The picture it had stays.
    QCOMPARE(image.picture(), QStringLiteral(":/pictures/mouse.jpg"));
    QCOMPARE(image.size(), QSize(32, 32));
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
