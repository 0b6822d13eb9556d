// Decoding of the program's JPEG pictures through Qt's image reader.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace vcl_qt {

struct DecodedJpeg {
    QImage image;              // null when decoding failed
    bool progressive = false;  // the data use progressive scans
    QString error;             // what went wrong, empty on success

    bool ok() const { return !image.isNull(); }
};

// Decodes baseline and progressive JPEG data into a greyscale or RGB image.
// Damaged data fail as a whole, with the decoder's description of the
// damage: no partly grey picture comes back.
DecodedJpeg decode_jpeg(QByteArrayView data);

}  // namespace vcl_qt
