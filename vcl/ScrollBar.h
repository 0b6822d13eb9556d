// A scroll bar whose keys move it as the desktop's own scroll bars do: Left,
// Up and Page Up towards Min, Right, Down and Page Down towards Max, each by
// its step; Home and End to the ends. (Qt's QScrollBar turns the arrow and
// page keys round.) The arrow buttons, the trough and the thumb are
// QScrollBar's.
#pragma once

#include <QScrollBar>

class TScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit TScrollBar(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
