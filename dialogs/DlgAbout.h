// The About box: the program's name, version and purpose, three pictures,
// and a link that opens the maker's home page in the web browser.
#pragma once

#include <string>

#include "dialogs/MakerAddress.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TAboutDlg : public TForm {
public:
    explicit TAboutDlg(TComponent* owner = nullptr);
    const char* ClassName() const override { return "TAboutDlg"; }

    // A click on the link: asks the desktop to open the home page and
    // returns at once, the dialog staying open.
    void linkClick(TObject* Sender);

    TButton* OKBtn;
    TBevel* Bevel1;
    TImage* Image1;
    TImage* Image2;
    TImage* Image3;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* link;
    TLabel* Label4;
};
