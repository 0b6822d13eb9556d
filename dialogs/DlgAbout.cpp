#include "dialogs/DlgAbout.h"

#include "dialogs/AboutLayout.h"
#include "platform/platform.h"
#include "vcl/WindowHandle.h"

TAboutDlg::TAboutDlg(TComponent* owner)
    : TForm(about_layout(), owner),
      OKBtn(Find<TButton>("OKBtn")),
      Bevel1(Find<TBevel>("Bevel1")),
      Image1(Find<TImage>("Image1")),
      Image2(Find<TImage>("Image2")),
      Image3(Find<TImage>("Image3")),
      Label1(Find<TLabel>("Label1")),
      Label2(Find<TLabel>("Label2")),
      link(Find<TLabel>("link")),
      Label4(Find<TLabel>("Label4")) {
    Publish<TAboutDlg>({{"linkClick", &TAboutDlg::linkClick}});
}

void TAboutDlg::linkClick(TObject*) {
    // Whether a browser could be started is not reported: nothing on the
    // dialog depends on it.
    ShellExecuteA(window_handle(*this), "open", MakerHomePage, nullptr, nullptr, SW_SHOWDEFAULT);
}
