// TImage: its picture decoded by Qt, shown at its natural size.
#include <QPainter>
#include <QWidget>

#include "vcl/ExtCtrls.h"
#include "vcl/qt/QtPicture.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

// The view only points into the picture's bytes, which must stay unchanged until decode_jpeg
// returns. A picture that cannot be decoded throws out of the peer's constructor, so CreateImage
// returns no peer.
QImage decoded(const TPictureData& picture) {
    const QByteArrayView data(picture.Bytes.data(), static_cast<qsizetype>(picture.Bytes.size()));
    const DecodedJpeg result = decode_jpeg(data);
    if (!result.ok())
        throw EInvalidGraphic("Cannot show the picture " + picture.Name + ": " + result.error.toStdString());
    return result.image;
}

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QImage image) : Image(std::move(image)) {}
    const QImage& image() const { return Image; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Not scaled: a picture 200 wide in a widget 150 wide loses its right 50 columns.
        p.drawImage(0, 0, Image);
    }

private:
    QImage Image;
};

class QtImage : public QtControl<QWidget> {
public:
    QtImage(TImage& image, QtFormWindow& parent) : QtControl(image, parent, new ImageWidget(decoded(image.Picture))) {
        // The size is known only after decoding, when the base constructor has already run, so the
        // component is told it here and place() comes after.
        const QSize natural = static_cast<ImageWidget*>(Window.data())->image().size();
        image.AdjustSizeFromWindow(natural.width(), natural.height());
        place();
    }
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateImage(TImage& image, TFormPeer& parent) {
    return std::make_unique<QtImage>(image, form_window(parent));
}

QImage picture_shown_by(const QWidget* image) {
    // A null pointer or a widget of another class fails the cast and gives a null QImage.
    auto* widget = dynamic_cast<const ImageWidget*>(image);
    return widget != nullptr ? widget->image() : QImage();
}

}  // namespace vcl_qt
