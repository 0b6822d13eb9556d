// TBevel: a frame or line drawn in the palette's light and dark shades.
#include <QPainter>
#include <QWidget>

#include "vcl/ExtCtrls.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

class BevelWidget : public QWidget {
public:
    explicit BevelWidget(TBevel& bevel) : Bevel(bevel) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        // Lowered: shadow above and left, light below and right; raised the reverse.
        const QColor first = Bevel.Style == TBevelStyle::bsLowered ? dark : light;
        const QColor second = Bevel.Style == TBevelStyle::bsLowered ? light : dark;
        const int right = width() - 1, bottom = height() - 1;
        switch (Bevel.Shape) {
        case TBevelShape::bsTopLine:
            p.setPen(first);
            p.drawLine(0, 0, right, 0);
            p.setPen(second);
            p.drawLine(0, 1, right, 1);
            break;
        case TBevelShape::bsFrame:
            // An etched groove: a rectangle in one shade, another one pixel
            // further in, in the other.
            p.setPen(first);
            p.drawRect(0, 0, right - 1, bottom - 1);
            p.setPen(second);
            p.drawRect(1, 1, right - 1, bottom - 1);
            break;
        case TBevelShape::bsBox:
            p.setPen(first);
            p.drawLine(0, 0, right, 0);
            p.drawLine(0, 0, 0, bottom);
            p.setPen(second);
            p.drawLine(right, 0, right, bottom);
            p.drawLine(0, bottom, right, bottom);
            break;
        }
    }

private:
    TBevel& Bevel;
};

class QtBevel : public QtControl<QWidget> {
public:
    QtBevel(TBevel& bevel, QtFormWindow& parent) : QtControl(bevel, parent, new BevelWidget(bevel)) {}
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateBevel(TBevel& bevel, TFormPeer& parent) {
    return std::make_unique<QtBevel>(bevel, form_window(parent));
}

}  // namespace vcl_qt
