#include "vcl/qt/QtPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringList>
#include <cstring>

namespace vcl_qt {

namespace {

// Qt's JPEG reader shows a picture that libjpeg could only partly decode (a
// file cut short, damaged scan data) and says so only as a warning of its
// logging category. While a picture is decoded, those warnings are taken
// here and make the decoding fail; all other messages go on as before.
constexpr const char* kJpegCategory = "qt.gui.imageio.jpeg";

QStringList* decoder_complaints = nullptr;
QtMessageHandler previous_handler = nullptr;

void take_decoder_messages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (decoder_complaints != nullptr && context.category != nullptr &&
        std::strcmp(context.category, kJpegCategory) == 0) {
        decoder_complaints->append(message);
        return;
    }
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

class ComplaintsTaken {
public:
    explicit ComplaintsTaken(QStringList& complaints) {
        decoder_complaints = &complaints;
        previous_handler = qInstallMessageHandler(&take_decoder_messages);
    }
    ~ComplaintsTaken() {
        qInstallMessageHandler(previous_handler);
        decoder_complaints = nullptr;
    }
};

bool starts_progressive_frame(QByteArrayView data) {
    // The first frame header tells: SOF0/SOF1 baseline, SOF2 progressive.
    for (qsizetype i = 2; i + 3 < data.size();) {
        if (static_cast<unsigned char>(data[i]) != 0xFF) return false;
        const auto code = static_cast<unsigned char>(data[i + 1]);
        if (code == 0xC2) return true;
        if (code == 0xC0 || code == 0xC1 || code == 0xDA) return false;
        const int length = (static_cast<unsigned char>(data[i + 2]) << 8) | static_cast<unsigned char>(data[i + 3]);
        i += 2 + length;
    }
    return false;
}

// Whether the data hold a scan and end it with the end-of-image marker: a
// file cut short does not, even where the decoder would stay quiet about it
// (logging rules can silence its warnings).
bool ends_whole(QByteArrayView data) {
    qsizetype lastScan = -1, end = -1;
    for (qsizetype i = 0; i + 1 < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != 0xFF) continue;
        const auto code = static_cast<unsigned char>(data[i + 1]);
        if (code == 0xDA) lastScan = i;
        if (code == 0xD9) end = i;
    }
    return lastScan >= 0 && end > lastScan;
}

}  // namespace

DecodedJpeg decode_jpeg(QByteArrayView data) {
    DecodedJpeg result;
    // The reader's own answers for these say only that the format is unknown.
    if (data.isEmpty()) {
        result.error = QStringLiteral("Empty input file");
        return result;
    }
    if (data.size() < 2 || static_cast<unsigned char>(data[0]) != 0xFF || static_cast<unsigned char>(data[1]) != 0xD8) {
        result.error =
            QString::asprintf("Not a JPEG file: starts with 0x%02x 0x%02x", static_cast<unsigned char>(data[0]),
                              data.size() > 1 ? static_cast<unsigned char>(data[1]) : 0u);
        return result;
    }
    if (!ends_whole(data)) {
        result.error = QStringLiteral("Premature end of JPEG file");
        return result;
    }
    result.progressive = starts_progressive_frame(data);

    QByteArray bytes = data.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    QStringList complaints;
    QImage image;
    {
        ComplaintsTaken taken(complaints);
        image = reader.read();
    }
    if (!complaints.isEmpty()) {
        result.error = complaints.join(QStringLiteral("; "));
    } else if (image.isNull()) {
        result.error = reader.errorString();
    } else {
        result.image = image;
    }
    return result;
}

}  // namespace vcl_qt
