/*
 * Reads and decodes a JPEG in setPicture, keeps the decoded image and paints it unscaled from the
 * top-left corner.
 */
#include "vcl/Picture.h"

#include <QFile>
#include <QPainter>

#include "vcl/Jpeg.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(const QString& source) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(QStringLiteral("Cannot read the picture %1: %2").arg(source, file.errorString()).toStdString());
    const DecodedJpeg decoded = decode_jpeg(file.readAll());
    if (!decoded.ok())
        throw EInvalidGraphic(QStringLiteral("Cannot show the picture %1: %2").arg(source, decoded.error).toStdString());

    // Both throws come before this point, so a failed load changes no member.
    m_source = source;
    m_image = decoded.image;
    resize(m_image.size());
    // A picture of the same size causes no resize, so the repaint is asked for explicitly.
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}
