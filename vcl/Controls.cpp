#include "vcl/Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::setAutoSize(bool on) {
    m_autoSize = on;
    if (on) AdjustBounds();
}

void TLabel::AdjustBounds() { resize(sizeHint()); }

void TLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressed = true;
    QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::setKind(Kind kind) {
    m_kind = kind;
    QStyle::StandardPixmap glyph;
    QString caption;
    switch (kind) {
    case bkOK:
        glyph = QStyle::SP_DialogOkButton;
        caption = tr("OK");
        setModalResult(mrOk);
        setDefault(true);
        break;
    case bkCancel:
        glyph = QStyle::SP_DialogCancelButton;
        caption = tr("Cancel");
        setModalResult(mrCancel);
        setCancel(true);
        break;
    case bkCustom:
    default:
        return;
    }
    setIcon(style()->standardIcon(glyph, nullptr, this));
    if (text().isEmpty()) setText(caption);
}

TBevel::TBevel(QWidget* parent) : QWidget(parent) {}

void TBevel::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void TBevel::setBevelStyle(BevelStyle style) {
    m_style = style;
    update();
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    // Lowered: shadow above and left, light below and right; raised the reverse.
    const QColor first = m_style == bsLowered ? dark : light;
    const QColor second = m_style == bsLowered ? light : dark;
    const int right = width() - 1, bottom = height() - 1;
    switch (m_shape) {
    case bsTopLine:
        p.setPen(first);
        p.drawLine(0, 0, right, 0);
        p.setPen(second);
        p.drawLine(0, 1, right, 1);
        break;
    case bsFrame:
        // An etched groove: a rectangle in one shade, another one pixel
        // further in, in the other.
        p.setPen(first);
        p.drawRect(0, 0, right - 1, bottom - 1);
        p.setPen(second);
        p.drawRect(1, 1, right - 1, bottom - 1);
        break;
    case bsBox:
        p.setPen(first);
        p.drawLine(0, 0, right, 0);
        p.drawLine(0, 0, 0, bottom);
        p.setPen(second);
        p.drawLine(right, 0, right, bottom);
        p.drawLine(0, bottom, right, bottom);
        break;
    }
}
