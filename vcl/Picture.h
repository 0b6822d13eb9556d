// A picture on a form: JPEG data from the program's resources, decoded with
// our libjpeg decoder and shown at its natural size.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "vcl/SysUtils.h"

// A picture that cannot be read or decoded.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)

public:
    explicit TImage(QWidget* parent = nullptr);

    QString picture() const { return m_source; }
    // Loads the JPEG file or resource (":/...") at source and resizes the
    // image to the picture. Raises EInvalidGraphic, naming the source and the
    // reason, when it cannot be read or decoded; the image is then left as it
    // was.
    void setPicture(const QString& source);

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_source;
    QImage m_image;
};
