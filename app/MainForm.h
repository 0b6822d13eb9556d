// The main window: the scaling scroll bar, the menu with the port settings
// and About dialogs, and the owner of the settings file, the reader and the
// decoder state.
//
// The settings are kept as the texts read from the file and written back at
// destruction: a value that nothing changed goes back as it was read.
// Everything here runs on the window's thread, except the decoder and
// PostTraceLine, which the reader's thread calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/PointerDecoder.h"
#include "app/TraceLineQueue.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TBackgroundCommThread;
class TReadingRecovery;

class TMainForm : public TForm, public TPointerDecoder, private TTraceSink {
public:
    // Most trace lines that Memo1 keeps; the oldest go first.
    static constexpr int MemoLineLimit = 10000;
    // While lines come, the window's thread takes them in batches this many
    // milliseconds apart, not once for each poll of the port.
    static constexpr unsigned TraceInterval = 40;

    explicit TMainForm(TComponent* owner = nullptr);
    ~TMainForm() override;
    // Stops and destroys the reader, then writes the settings.
    void BeforeDestruction() override;
    const char* ClassName() const override { return "TMainForm"; }

    void LoadSettings();
    void SaveSettings();

    void ScrollBarSpeedChange(TObject* Sender);
    void Settings1Click(TObject* Sender);
    void About1Click(TObject* Sender);
    void ButtonLoopClick(TObject* Sender);
    void ButtonClearClick(TObject* Sender);
    void Button1Click(TObject* Sender);

    // Trace lines that did not reach Memo1 because the window's thread fell
    // a whole queue behind.
    std::uint64_t DroppedTraceLines() const { return TraceLines.Dropped(); }

    TButton* ButtonLoop;
    TMemo* Memo1;
    TButton* ButtonClear;
    TScrollBar* ScrollBarSpeed;
    TMainMenu* MainMenu1;
    TMenuItem* Settings1;
    TMenuItem* Menu1;
    TMenuItem* About1;
    TLabel* Label1;
    TButton* Button1;
    TImage* Image1;

private:
    void PostTraceLine(const char* line) noexcept override;
    void AddTraceLinesToMemo();

    TraceLineQueue TraceLines;
    std::atomic<bool> TraceLinesAnnounced{false};
    TTimer* TraceTimer;

public:
    std::unique_ptr<TIniFile> IniFile;
    std::unique_ptr<TBackgroundCommThread> Reader;
    // Brings reading back after a loss or a failed start.
    std::unique_ptr<TReadingRecovery> Recovery;
    std::string PortText;
    std::string BaudText;
    std::string ScaleText;
};

extern TMainForm* MainForm;
