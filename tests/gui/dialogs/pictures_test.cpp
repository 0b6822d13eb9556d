// The pictures and the icon as the program carries them in its resources:
// sizes, encodings, that they are drawings at all, and that the right-hand
// picture is the left-hand one mirrored.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "resources/Pictures.h"
#include "vcl/Forms.h"
#include "vcl_test_main.h"
#include "vcl/qt/QtPicture.h"

using vcl_qt::decode_jpeg;
using vcl_qt::DecodedJpeg;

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

QByteArray bytes_of(const TPictureData& picture) {
    return QByteArray(reinterpret_cast<const char*>(picture.Bytes.data()),
                      static_cast<qsizetype>(picture.Bytes.size()));
}

TPictureData embedded(const QString& name) {
    for (const TPictureData& picture : {workbench_picture(), workbench_mirrored_picture(), mouse_picture()})
        if (QString::fromStdString(picture.Name) == name) return picture;
    return {};
}

DecodedJpeg decode_resource(const QString& name) { return decode_jpeg(bytes_of(embedded(name))); }

// A form with one picture, as a layout would give it.
TFormLayout form_with_picture(const TPictureData& picture) {
    return TFormLayout{
        .Name = "PictureForm",
        .Caption = "Picture",
        .ClientWidth = 100,
        .ClientHeight = 100,
        .Font = {.Name = "MS Sans Serif", .Height = 11},
        .Components = {
            {.Kind = TComponentKind::Image, .Name = "Image1", .Width = 32, .Height = 32, .Picture = picture}}};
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

    QTest::newRow("Image1") << "workbench.jpg" << QSize(104, 69) << true;
    QTest::newRow("Image2") << "workbench-mirrored.jpg" << QSize(104, 69) << true;
    QTest::newRow("Image3 and the main window's") << "mouse.jpg" << QSize(32, 32) << false;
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
    const DecodedJpeg first = decode_resource("workbench.jpg");
    const DecodedJpeg second = decode_resource("workbench-mirrored.jpg");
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
    const QImage icon = QImage::fromData(bytes_of(program_icon()), "PNG");
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_Indexed8);
    QVERIFY(icon.colorCount() <= 16);
    QVERIFY(icon.hasAlphaChannel());  // the corners are see-through
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);

    // The same file goes to the desktop.
    QFile desktop(PENRELAY_RESOURCES_DIR "/penrelay.png");
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    QCOMPARE(bytes_of(program_icon()), desktop.readAll());
}

void PicturesTest::pictureThatCannotBeShownRaises_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");

    const QByteArray whole = bytes_of(mouse_picture());
    QTest::newRow("empty") << QByteArray() << "Empty input file";
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << "Premature end of JPEG file";
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n") << "Not a JPEG file";
}

// A form whose picture cannot be shown is not built: the error names the
// picture and the reason, and no half picture is ever shown.
void PicturesTest::pictureThatCannotBeShownRaises() {
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    const TFormLayout layout = form_with_picture(
        {"damaged.jpg",
         {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())}});
    QString message;
    try {
        TForm form(layout);
        QFAIL("the form was built");
    } catch (const EInvalidGraphic& error) {
        message = QString::fromStdString(error.Message);
    }
    QVERIFY2(message.contains("damaged.jpg") && message.contains(reason), qPrintable(message));
    // The whole picture makes the same form.
    TForm whole(form_with_picture(mouse_picture()));
    QCOMPARE(whole.Find<TImage>("Image1")->Width, 32);
}

PENRELAY_VCL_TEST_MAIN(PicturesTest)
#include "pictures_test.moc"
