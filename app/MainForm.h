// The main window: the scaling scroll bar, the menu with the port settings
// and About dialogs, and the owner of the settings file, the reader and the
// decoder state.
//
// The settings are kept as the texts read from the file and written back at
// destruction: a value that nothing changed goes back as it was read.
// Everything here runs on the window's thread, except the decoder and
// PostTraceLine, which the reader's thread calls.
#pragma once

#include <QEvent>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/PointerDecoder.h"
#include "app/TraceLineQueue.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"

class QObject;
class QPlainTextEdit;
class QScrollBar;
class TBackgroundCommThread;

namespace Ui {
class MainForm;
}

class TMainForm : public TForm, public TPointerDecoder, private TTraceSink {
    Q_OBJECT

public:
    // Most trace lines that Memo1 keeps; the oldest go first.
    static constexpr int MemoLineLimit = 10000;

    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    void LoadSettings();
    void SaveSettings();

    void ScrollBarSpeedChange(QObject* Sender);
    void Settings1Click(QObject* Sender);
    void About1Click(QObject* Sender);
    void ButtonLoopClick(QObject* Sender);
    void ButtonClearClick(QObject* Sender);
    void Button1Click(QObject* Sender);

    // Trace lines that did not reach Memo1 because the window's thread fell
    // a whole queue behind.
    std::uint64_t DroppedTraceLines() const { return TraceLines.Dropped(); }

    QPlainTextEdit* Memo1() const;
    QScrollBar* ScrollBarSpeed() const;

protected:
    bool event(QEvent* e) override;

private:
    void PostTraceLine(const char* line) noexcept override;
    void AddTraceLinesToMemo();

    std::unique_ptr<Ui::MainForm> ui;
    TraceLineQueue TraceLines;
    std::atomic<bool> TraceLinesAnnounced{false};

public:
    std::unique_ptr<TIniFile> IniFile;
    std::unique_ptr<TBackgroundCommThread> Reader;
    std::string PortText;
    std::string BaudText;
    std::string ScaleText;
};

extern TMainForm* MainForm;
