// The Qt backend of the framework: Qt Widgets realise every form and
// component, Qt's event loop is the message loop.
#pragma once

#include <QImage>
#include <QPointer>
#include <QSet>
#include <memory>
#include <string>

#include "vcl/WidgetSet.h"
#include "vcl/qt/QtPeer.h"

class QAbstractNativeEventFilter;
class QApplication;
class QEventLoop;
class QMessageBox;

namespace vcl_qt {

class CloseSignals;

class QtWidgetSet : public TWidgetSet {
public:
    // The one widget set of the process. Never destroyed: the application
    // object it holds goes in Finalize, and a process that Qt itself ends
    // (exit) must not have it destroyed among the static objects, while its
    // windows are still there.
    static QtWidgetSet& Instance();

    QtWidgetSet();
    ~QtWidgetSet() override;

    const char* Name() const override { return "qt"; }
    void Initialize(const std::string& programName) override;
    void Finalize() override;
    void SetApplicationIcon(const TPictureData& picture) override;
    void WatchCloseRequests(void (*onRequest)()) override;
    void WatchSessionEnd(void (*onEnd)()) override;
    [[noreturn]] void EndProcess() override;
    void RunMessageLoop() override;
    void Terminate() override;
    void WakeMainThread() override;
    void ShowMessageBox(TMessageBoxKind kind, const std::string& caption, const std::string& text) override;
    void CloseMessageBoxes() override;

    std::unique_ptr<TFormPeer> CreateForm(TForm& form) override;
    std::unique_ptr<TPeer> CreateLabel(TLabel& label, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateButton(TButton& button, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateBitBtn(TBitBtn& button, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateBevel(TBevel& bevel, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateImage(TImage& image, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateComboBox(TComboBox& box, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateScrollBar(TScrollBar& bar, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateMemo(TMemo& memo, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateMainMenu(TMainMenu& menu, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateTimer(TTimer& timer) override;

private:
    // The command line Qt is given, which it keeps for the application's
    // life: the program's name alone.
    std::string ProgramName;
    int Argc = 1;
    char* Argv[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> App;
    std::unique_ptr<QAbstractNativeEventFilter> InputFilter;
    std::unique_ptr<CloseSignals> Signals;
    QEventLoop* MainLoop = nullptr;
    bool TerminateAsked = false;
    QSet<QMessageBox*> OpenBoxes;
};

QtFormWindow& form_window(TFormPeer& peer);

// The picture an image window shows; null for other widgets.
QImage picture_shown_by(const QWidget* image);

}  // namespace vcl_qt
