// TMemo as a read-only QPlainTextEdit that holds the lines only while it is
// shown: the lines live in the component, and a hidden memo (the trace memo
// of the main window is never shown) lays out no text at all.
#include <QPlainTextEdit>

#include "vcl/StdCtrls.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

class MemoWidget : public QPlainTextEdit {
public:
    explicit MemoWidget(TMemo& memo) : Memo(memo) { setReadOnly(true); }

    void linesChanged() {
        if (isVisible()) refill();
    }

protected:
    void showEvent(QShowEvent* event) override {
        refill();
        QPlainTextEdit::showEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        clear();
        QPlainTextEdit::hideEvent(event);
    }

private:
    void refill() { setPlainText(QString::fromStdString(Memo.Lines.Text())); }

    TMemo& Memo;
};

class QtMemo : public QtControl<QPlainTextEdit> {
public:
    QtMemo(TMemo& memo, QtFormWindow& parent) : QtControl(memo, parent, new MemoWidget(memo)) {}

protected:
    void changed(TChange what) override {
        if (what == TChange::Lines) static_cast<MemoWidget*>(Window.data())->linesChanged();
    }
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateMemo(TMemo& memo, TFormPeer& parent) {
    return std::make_unique<QtMemo>(memo, form_window(parent));
}

}  // namespace vcl_qt
