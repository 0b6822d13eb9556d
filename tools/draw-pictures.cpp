// Draws the program's pictures and its icon, and writes them into a folder:
//
//   workbench.jpg           104 x 69, progressive greyscale JPEG: a man at a bench
//   workbench-mirrored.jpg  the same drawing mirrored left to right, progressive
//   mouse.jpg               32 x 32, baseline colour JPEG of a computer mouse
//   penrelay.png            32 x 32 icon in a palette of 16 colours
//   penrelay.ico            the same icon as a Windows icon file (16 colours),
//                           for the Windows program's resources
//   icons/NxN/penrelay.png  the icon at 48, 64, 128 and 256 pixels, and
//   icons/scalable/penrelay.svg  as a drawing, for the desktop's icon theme
//
// Run by hand when a picture changes (draw-pictures resources/) and commit
// what it writes; the build only compiles it.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QSvgGenerator>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

// The drawings are made this many times larger and then scaled down, which
// gives the small pictures smooth edges.
constexpr int kOversample = 4;

void stroke(QPainter& p, const QPainterPath& path, qreal width) {
    p.strokePath(path, QPen(Qt::black, width * kOversample, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A limb or tool handle drawn as an outline: a thick black stroke with a
// white core, as in a pen drawing.
void outlined(QPainter& p, const QPainterPath& path, qreal width) {
    p.strokePath(path, QPen(Qt::black, width * kOversample, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(path, QPen(Qt::white, (width - 2.0) * kOversample, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (QPointF pt : points) {
        pt *= kOversample;
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    return path;
}

QRectF scaled(QRectF r) { return QRectF(r.topLeft() * kOversample, r.size() * kOversample); }

// A man in a cap and apron stands at the left, facing right, hammering on a
// piece held in a vice at the left end of his bench; tools hang on the wall.
QImage draw_workbench() {
    const int w = 104, h = 69;
    QImage big(w * kOversample, h * kOversample, QImage::Format_RGB32);
    big.fill(Qt::white);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);

    // Floor.
    stroke(p, polyline({{1, 66}, {103, 66}}), 1.2);

    // Bench: top, front rail, four legs (two seen), a shelf with a box on it.
    p.setPen(QPen(Qt::black, 1.2 * kOversample));
    p.setBrush(Qt::white);
    p.drawRect(scaled({54, 39, 46, 4}));
    stroke(p, polyline({{57, 43}, {57, 66}}), 1.6);
    stroke(p, polyline({{97, 43}, {97, 66}}), 1.6);
    stroke(p, polyline({{60, 43}, {60, 64}}), 1.0);
    stroke(p, polyline({{94, 43}, {94, 64}}), 1.0);
    stroke(p, polyline({{57, 57}, {97, 57}}), 1.2);
    p.drawRect(scaled({78, 51, 12, 6}));

    // Vice at the left end of the bench, with the work piece in its jaws.
    p.drawRect(scaled({56, 33, 4, 6}));
    p.drawRect(scaled({62, 33, 4, 6}));
    stroke(p, polyline({{60, 36}, {62, 36}}), 0.8);
    stroke(p, polyline({{66, 36.5}, {70, 36.5}}), 1.0);
    p.drawRect(scaled({58.5, 28, 5, 6}));

    // Tools on the bench: a plane and a saw.
    p.drawRoundedRect(scaled({78, 35, 12, 4}), 1.2 * kOversample, 1.2 * kOversample);
    stroke(p, polyline({{81, 35}, {83, 32.5}, {86, 32.5}, {87, 35}}), 0.9);

    // Tool rack on the wall: a saw and pliers hanging from pegs.
    stroke(p, polyline({{70, 9}, {101, 9}}), 1.0);
    QPainterPath saw = polyline({{76, 10}, {88, 10}, {88, 16}, {76, 24}, {76, 10}});
    stroke(p, saw, 1.0);
    stroke(p, polyline({{73, 9}, {73, 12}, {76, 12}}), 1.4);
    stroke(p, polyline({{95, 9}, {93, 20}}), 1.0);
    stroke(p, polyline({{95, 9}, {97, 20}}), 1.0);

    // The man. Back leg, then front leg, each ending in a shoe that points right.
    outlined(p, polyline({{33, 43}, {29, 54}, {28, 64}}), 4.4);
    stroke(p, polyline({{26, 65.5}, {33, 65.5}}), 2.0);
    outlined(p, polyline({{35, 43}, {39, 54}, {39, 64}}), 4.4);
    stroke(p, polyline({{37, 65.5}, {44, 65.5}}), 2.0);

    // Torso leaning towards the bench, with an apron.
    QPainterPath torso;
    torso.moveTo(QPointF(35, 20) * kOversample);
    torso.cubicTo(QPointF(42, 20) * kOversample, QPointF(43, 26) * kOversample, QPointF(42, 31) * kOversample);
    torso.lineTo(QPointF(39, 44) * kOversample);
    torso.lineTo(QPointF(29, 44) * kOversample);
    torso.cubicTo(QPointF(29, 34) * kOversample, QPointF(28, 24) * kOversample, QPointF(35, 20) * kOversample);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1.2 * kOversample, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(torso);
    stroke(p, polyline({{40.5, 30}, {43, 46}, {36, 47}}), 0.9);
    stroke(p, polyline({{34, 44}, {34, 46.5}}), 0.7);

    // Back arm holding the piece in the vice.
    outlined(p, polyline({{35, 23}, {43, 32}, {57, 31.5}}), 3.6);
    // Front arm raised, swinging a hammer.
    outlined(p, polyline({{37, 23}, {47, 22}, {52, 15}}), 3.6);
    outlined(p, polyline({{52, 15}, {55, 23}}), 2.4);
    p.setPen(QPen(Qt::black, 1.0 * kOversample));
    p.setBrush(Qt::black);
    QPainterPath head;
    head.moveTo(QPointF(52.2, 23.6) * kOversample);
    head.lineTo(QPointF(58.5, 21.2) * kOversample);
    head.lineTo(QPointF(59.3, 23.4) * kOversample);
    head.lineTo(QPointF(53.0, 25.8) * kOversample);
    head.closeSubpath();
    p.drawPath(head);

    // Head with a cap, an ear and a nose, looking down at the work.
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1.2 * kOversample));
    p.drawEllipse(scaled({31.5, 8, 9.5, 10.5}));
    QPainterPath cap;
    cap.moveTo(QPointF(31.4, 12.5) * kOversample);
    cap.cubicTo(QPointF(31.4, 6) * kOversample, QPointF(40.5, 5.5) * kOversample, QPointF(41.2, 11.5) * kOversample);
    cap.lineTo(QPointF(45, 12.5) * kOversample);
    cap.lineTo(QPointF(31.4, 12.5) * kOversample);
    p.setBrush(Qt::black);
    p.drawPath(cap);
    stroke(p, polyline({{40.8, 14}, {42.6, 16.2}, {40.6, 16.8}}), 0.9);
    stroke(p, polyline({{34.3, 14}, {34.3, 15.6}}), 0.9);
    p.end();

    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
}

// A two-button mouse seen from above, its cord leaving towards the top.
QImage draw_mouse() {
    const int size = 32, s = 8;
    QImage big(size * s, size * s, QImage::Format_RGB32);
    big.fill(Qt::white);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s, s);

    QPainterPath cord;
    cord.moveTo(16, 8);
    cord.cubicTo(16, 4, 20, 5, 22, 2.5);
    cord.cubicTo(23.5, 0.8, 26, 0.5, 28, -1);
    p.strokePath(cord, QPen(QColor(40, 40, 40), 1.4, Qt::SolidLine, Qt::RoundCap));

    QPainterPath body;
    body.addRoundedRect(QRectF(8.5, 7.5, 15, 22.5), 7, 7.5);
    QLinearGradient shade(8, 0, 24, 0);
    shade.setColorAt(0, QColor(236, 236, 240));
    shade.setColorAt(1, QColor(176, 178, 188));
    p.fillPath(body, shade);
    p.strokePath(body, QPen(QColor(30, 30, 36), 1.1));

    // The two buttons: a line across and one down the middle.
    p.setPen(QPen(QColor(30, 30, 36), 0.9));
    p.drawLine(QPointF(8.8, 16.5), QPointF(23.2, 16.5));
    p.drawLine(QPointF(16, 7.8), QPointF(16, 16.5));
    // A highlight on the left button.
    p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5, 11), QPointF(11.5, 14.5));
    p.end();

    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// The icon's 16 colours; index 0 is the transparent background.
const QList<QRgb> kIconPalette = {
    qRgba(0, 0, 0, 0),   qRgb(0, 0, 0),       qRgb(64, 64, 64),    qRgb(128, 128, 128),
    qRgb(192, 192, 192), qRgb(255, 255, 255), qRgb(0, 64, 128),    qRgb(0, 128, 255),
    qRgb(128, 224, 255), qRgb(0, 128, 0),     qRgb(128, 255, 128), qRgb(192, 0, 0),
    qRgb(255, 255, 0),   qRgb(255, 160, 0),   qRgb(128, 64, 0),    qRgb(0, 160, 160),
};

// A PDA with its stylus drawing a stroke on the screen, on a grid of 32 by
// 32 in palette colours only.
void paint_icon(QPainter& p) {
    auto c = [](int index) { return QColor::fromRgba(kIconPalette[index]); };

    // Body.
    p.setPen(c(1));
    p.setBrush(c(2));
    p.drawRoundedRect(QRect(5, 2, 19, 28), 3, 3);
    p.setPen(c(3));
    p.drawLine(7, 3, 21, 3);
    // Screen with a frame.
    p.setPen(c(1));
    p.setBrush(c(8));
    p.drawRect(QRect(8, 5, 13, 15));
    // The stroke being drawn.
    p.setPen(c(6));
    p.drawLine(10, 16, 12, 12);
    p.drawLine(12, 12, 14, 15);
    p.drawLine(14, 15, 16, 10);
    p.drawLine(16, 10, 17, 12);
    // Buttons below the screen.
    p.setPen(c(1));
    p.setBrush(c(4));
    p.drawEllipse(QRect(8, 23, 3, 3));
    p.drawEllipse(QRect(18, 23, 3, 3));
    p.setBrush(c(11));
    p.drawRect(QRect(13, 23, 3, 3));
    // Stylus from the bottom right to the end of the stroke.
    p.setPen(QPen(c(12), 2));
    p.drawLine(28, 29, 19, 14);
    p.setPen(c(1));
    p.drawLine(18, 12, 19, 14);
    p.setPen(c(13));
    p.drawLine(29, 30, 28, 29);
}

// Drawn pixel by pixel, without smoothing, so nothing is lost to the palette.
QImage draw_icon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, false);
    paint_icon(p);
    p.end();

    return icon.convertToFormat(QImage::Format_Indexed8, kIconPalette, Qt::ThresholdDither | Qt::AvoidDither);
}

// The same drawing at a larger size, smoothed. The grid's lines fall on the
// middles of its pixels, as they do when it is drawn pixel by pixel.
void paint_icon_smoothly(QPainter& p, qreal size) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32, size / 32);
    p.translate(0.5, 0.5);
    paint_icon(p);
}

QImage draw_icon_at(int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    paint_icon_smoothly(p, size);
    p.end();
    return icon;
}

bool write_icon_svg(const std::string& path) {
    QSvgGenerator svg;
    svg.setFileName(QString::fromStdString(path));
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRect(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("Penrelay"));
    svg.setDescription(QStringLiteral("A handheld computer with its stylus drawing a stroke"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "draw-pictures: cannot write %s\n", path.c_str());
        return false;
    }
    paint_icon_smoothly(p, 32);
    return p.end();
}

// The icon at the other sizes a desktop asks for, and scalable, in folders
// named as the hicolor icon theme names them: 48x48/penrelay.png ...
// scalable/penrelay.svg (the 32 by 32 one is penrelay.png).
bool write_icon_theme(const std::string& folder) {
    bool ok = true;
    for (const int size : {48, 64, 128, 256}) {
        const std::string sized = folder + std::to_string(size) + "x" + std::to_string(size);
        const std::string path = sized + "/penrelay.png";
        if (!QDir().mkpath(QString::fromStdString(sized)) ||
            !draw_icon_at(size).save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "draw-pictures: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    const std::string scalable = folder + "scalable";
    if (!QDir().mkpath(QString::fromStdString(scalable))) return false;
    return write_icon_svg(scalable + "/penrelay.svg") && ok;
}

bool write_jpeg(const QImage& image, bool progressive, int quality, const std::string& path) {
    const bool grey = image.format() == QImage::Format_Grayscale8;
    QImage source = grey ? image : image.convertToFormat(QImage::Format_RGB888);

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);  // a failure here ends the tool with libjpeg's message
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(source.width());
    cinfo.image_height = static_cast<JDIMENSION>(source.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(buffer, 1, size, out) == size;
    if (out && std::fclose(out) != 0) ok = false;
    std::free(buffer);
    if (!ok) std::fprintf(stderr, "draw-pictures: cannot write %s\n", path.c_str());
    return ok;
}

// A Windows icon file holding one 16-colour image of the indexed icon:
// the directory, then the image as a bottom-up 4-bit DIB of twice the height
// (the colour rows, then the 1-bit transparency mask). Palette entries with
// no opacity are the transparent ones; their colour rows hold index 0, which
// is black, so that the colours leave the screen as it is where the mask does.
std::vector<std::uint8_t> ico_16_colours(const QImage& icon) {
    const int w = icon.width(), h = icon.height();
    const int colourRowBytes = (w * 4 + 31) / 32 * 4;
    const int maskRowBytes = (w + 31) / 32 * 4;
    const std::uint32_t imageBytes = 40 + 16 * 4 + static_cast<std::uint32_t>((colourRowBytes + maskRowBytes) * h);
    std::vector<std::uint8_t> out;
    auto u8 = [&](unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); };
    auto u16 = [&](unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };

    // The directory: reserved, type 1 (icon), one entry of width, height,
    // colour count, reserved, planes, bits per pixel, size and offset.
    for (unsigned v : {0u, 1u, 1u}) u16(v);
    for (unsigned v : {static_cast<unsigned>(w), static_cast<unsigned>(h), 16u, 0u}) u8(v);
    for (unsigned v : {1u, 4u}) u16(v);
    u32(imageBytes);
    u32(6 + 16);

    // BITMAPINFOHEADER, the palette as blue, green, red, 0.
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h * 2)}) u32(v);
    for (unsigned v : {1u, 4u}) u16(v);
    for (std::uint32_t v : {0u, static_cast<std::uint32_t>((colourRowBytes + maskRowBytes) * h), 0u, 0u, 0u, 0u})
        u32(v);
    const QList<QRgb> colours = icon.colorTable();
    for (int i = 0; i < 16; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        for (int v : {qBlue(c), qGreen(c), qRed(c), 0}) u8(static_cast<unsigned>(v));
    }
    auto transparent = [&](int x, int y) { return qAlpha(icon.pixel(x, y)) == 0; };
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(colourRowBytes), 0);
        for (int x = 0; x < w; ++x) {
            const unsigned index = transparent(x, y) ? 0 : static_cast<unsigned>(icon.pixelIndex(x, y)) & 0x0F;
            row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRowBytes), 0);
        for (int x = 0; x < w; ++x)
            if (transparent(x, y)) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool write_ico(const QImage& icon, const std::string& path) {
    const std::vector<std::uint8_t> data = ico_16_colours(icon);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(data.data(), 1, data.size(), out) == data.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "draw-pictures: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-pictures FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";

    const QImage bench = draw_workbench();
    bool ok = write_jpeg(bench, true, 92, folder + "workbench.jpg");
    ok = write_jpeg(bench.mirrored(true, false), true, 92, folder + "workbench-mirrored.jpg") && ok;
    ok = write_jpeg(draw_mouse(), false, 92, folder + "mouse.jpg") && ok;
    const QString icon = QString::fromStdString(folder + "penrelay.png");
    if (!draw_icon().save(icon, "PNG")) {
        std::fprintf(stderr, "draw-pictures: cannot write %s\n", qPrintable(icon));
        ok = false;
    }
    ok = write_ico(draw_icon(), folder + "penrelay.ico") && ok;
    ok = write_icon_theme(folder + "icons/") && ok;
    return ok ? 0 : 1;
}
